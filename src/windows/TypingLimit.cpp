#include "windows/TypingLimit.h"

#include "domain/Graphemes.h"

#include <QLineEdit>
#include <QValidator>

namespace {

// Sees every change of the box before it shows, with what it held before.
class WholeCharacters : public QValidator {
public:
    WholeCharacters(QLineEdit *box, int limit) : QValidator(box), m_box(box), m_limit(limit) {}

    int limit() const { return m_limit; }
    void setLimit(int limit) { m_limit = limit; }

    State validate(QString &input, int &pos) const override
    {
        if (input.size() > m_limit) {
            qsizetype cursor = pos;
            input = Graphemes::fitInsertion(m_box->text() == input ? m_before : m_box->text(), input, m_limit,
                                            &cursor);
            pos = int(cursor);
        }
        m_before = input;
        return Acceptable;
    }

private:
    QLineEdit *m_box;
    int m_limit;
    mutable QString m_before;
};

} // namespace

namespace TypingLimit {

void set(QLineEdit *box, int limit)
{
    // The box's own limit would cut before this one sees the whole input.
    box->setMaxLength(32767);
    if (auto *validator = dynamic_cast<WholeCharacters *>(const_cast<QValidator *>(box->validator())))
        validator->setLimit(limit);
    else
        box->setValidator(new WholeCharacters(box, limit));
}

int of(const QLineEdit *box)
{
    const auto *validator = dynamic_cast<const WholeCharacters *>(box->validator());
    return validator ? validator->limit() : 0;
}

} // namespace TypingLimit
