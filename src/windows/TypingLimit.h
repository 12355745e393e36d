#pragma once

class QLineEdit;

// A line box's length limit, kept by whole characters: typing, pasting or
// dropping past it puts in only the whole characters that fit (an emoji, a
// letter with its niqqud stays whole or stays out), where the box's own
// maxLength would cut them anywhere.
namespace TypingLimit {
void set(QLineEdit *box, int limit);
// The limit set; 0 when none.
int of(const QLineEdit *box);
} // namespace TypingLimit
