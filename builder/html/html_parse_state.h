// The HTML stage's parse states and the stack that nests them.
#pragma once

enum ParseState : unsigned char {
  Text = 0,          // running text; the state whenever the stack is empty
  Tag = 1,           // after '<': collecting the tag's text
  Entity = 2,        // after '&': collecting a reference name
  DoubleQuoted = 3,  // inside a tag, after '"': a quoted value
  SingleQuoted = 4,  // inside a tag, after '\'': a quoted value
};

// A state that interrupts another (a tag inside a reference, a quoted value
// inside a tag, ...) is pushed on it and hands control back when popped.
// Text is never pushed: an empty stack means Text.
//
// Nesting deeper than kDepth: a push onto a full stack forgets the outermost
// state to make room, so the innermost kDepth states always behave exactly
// as with an unbounded stack, and popping past them returns to Text early.
class ParseStateStack {
 public:
  static constexpr int kDepth = 7;

  ParseState Top() const { return count_ == 0 ? Text : states_[count_ - 1]; }

  void Push(ParseState state) {
    if (count_ == kDepth) {
      for (int i = 1; i < kDepth; ++i) states_[i - 1] = states_[i];
      --count_;
    }
    states_[count_++] = state;
  }

  ParseState Pop() {
    if (count_ == 0) return Text;
    return states_[--count_];
  }

 private:
  ParseState states_[kDepth] = {};
  int count_ = 0;
};
