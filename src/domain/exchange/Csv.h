#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// Comma-separated values as RFC 4180 describes them (quoted fields, doubled
// quotes, separators and line breaks inside quotes, CRLF or LF), read with
// libcsv. Excel in Israel writes semicolons; tab-separated text is accepted too.
namespace Exchange::Csv {

inline const QList<QChar> Separators = {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')};

// The separator that splits the first records of text most consistently into
// more than one field; a comma when none does.
QChar detectSeparator(const QString &text);

// The records of text; empty lines are skipped. Nothing, with the reason,
// when a quote is left open at the end. progress hears how many bytes of the
// text's UTF-8 are read; when it answers false the reading stops and nothing
// comes back, with no reason.
std::optional<QList<QStringList>> parse(const QString &text, QChar separator, QString *error = nullptr,
                                        const std::function<bool(qint64, qint64)> &progress = {});

// The same reading for a text too large to hold, fed a piece at a time.
class Parser {
public:
    explicit Parser(QChar separator);
    ~Parser();
    // The records the piece completes are appended to records; false, with
    // the reason, when the text is not CSV.
    bool feed(QByteArrayView utf8, QList<QStringList> *records, QString *error = nullptr);
    // The end of the text: its last record; false, with the reason, for a
    // quote left open.
    bool finish(QList<QStringList> *records, QString *error = nullptr);

private:
    struct State;
    std::unique_ptr<State> d;
};

// One record, fields quoted where they need it, ending in CRLF.
QString record(const QStringList &fields, QChar separator = QLatin1Char(','));

// The name the user sees for a separator ("," ";" "tab").
QString separatorName(QChar separator);
std::optional<QChar> separatorFromName(const QString &name);

} // namespace Exchange::Csv
