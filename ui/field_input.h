// What the input fields take beyond their described behaviour, so that no
// key or paste surprises: keys held with Alt, Super or Ctrl type nothing,
// and a length limit never leaves half a character.
#pragma once

#include <QValidator>

class QKeyEvent;

// True for a key press that would type its text although Alt, Super or
// Ctrl is held (Qt inserts it; the described toolkit does not). The
// editing shortcuts (copy, paste, cut, undo, redo, select all) are not.
[[nodiscard]] bool TypesWithModifier(const QKeyEvent& key);

// Removes a lone half of a surrogate pair, which a length limit in UTF-16
// units leaves when it cuts a character such as an emoji; accepts every
// other text unchanged.
class WholeCharacters final : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& position) const override;
};
