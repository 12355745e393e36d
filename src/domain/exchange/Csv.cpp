#include "domain/exchange/Csv.h"

#include <csv.h>

#include <QHash>

#include <memory>

namespace Exchange::Csv {

// Named, not anonymous: the streaming parser's state holds a Collector.
namespace parsing {

struct Collector {
    QList<QStringList> records;
    QStringList current;
    qsizetype limit = -1; // stop collecting after this many records
};

void onField(void *data, size_t length, void *collector)
{
    auto *c = static_cast<Collector *>(collector);
    c->current.append(QString::fromUtf8(static_cast<const char *>(data), qsizetype(length)));
}

void onRecord(int, void *collector)
{
    auto *c = static_cast<Collector *>(collector);
    if (c->limit < 0 || c->records.size() < c->limit)
        c->records.append(std::move(c->current));
    c->current.clear();
}

// libcsv's state inside a field (its FIELD_BEGUN, private to libcsv.c).
constexpr int FieldBegun = 2;

// Only the space is trimmed around an unquoted field: a tab may be the separator.
int isSpace(unsigned char c)
{
    return c == ' ' ? 1 : 0;
}

bool run(const QByteArray &utf8, QChar separator, Collector *collector, bool strict, QString *error,
         const std::function<bool(qint64, qint64)> &progress = {}, bool *cancelled = nullptr)
{
    csv_parser parser;
    if (csv_init(&parser, 0) != 0) {
        if (error)
            *error = QStringLiteral("csv_init failed");
        return false;
    }
    const std::unique_ptr<csv_parser, void (*)(csv_parser *)> cleanup(&parser, csv_free);
    csv_set_delim(&parser, static_cast<unsigned char>(separator.toLatin1()));
    csv_set_space_func(&parser, isSpace);
    csv_set_blk_size(&parser, 4096);
    // Lenient: a quote inside an unquoted field is a character (Hebrew writes
    // abbreviations so: דוא"ל). A quoted field still open at the end would
    // swallow the rest of the file, so that fails it.
    // In pieces, so that long work tells how far it is and can stop.
    constexpr size_t Piece = 1 << 20;
    const size_t length = size_t(utf8.size());
    bool parsed = true;
    for (size_t from = 0; from < length && parsed; from += Piece) {
        const size_t piece = std::min(Piece, length - from);
        parsed = csv_parse(&parser, utf8.constData() + from, piece, onField, onRecord, collector) == piece;
        if (progress && !progress(qint64(from + piece), qint64(length))) {
            if (cancelled)
                *cancelled = true;
            return false;
        }
    }
    const bool openQuote = parsed && parser.pstate == FieldBegun && parser.quoted;
    if (!parsed || openQuote || csv_fini(&parser, onField, onRecord, collector) != 0) {
        if (error) {
            *error = openQuote
                         ? QStringLiteral("מירכאות שלא נסגרו ברשומה %1").arg(collector->records.size() + 1)
                         : QString::fromUtf8(csv_strerror(csv_error(&parser)));
        }
        return strict ? false : parsed;
    }
    return true;
}

} // namespace parsing

using namespace parsing;

QChar detectSeparator(const QString &text)
{
    // The first lines are enough: a sample of about 40 of them.
    qsizetype end = 0;
    for (int lines = 0; lines < 40 && end >= 0; ++lines)
        end = text.indexOf(QLatin1Char('\n'), end + 1);
    const QByteArray sample = (end < 0 ? text : text.left(end)).toUtf8();

    QChar best = QLatin1Char(',');
    qsizetype bestScore = 0;
    for (const QChar separator : Separators) {
        Collector collector;
        run(sample, separator, &collector, false, nullptr);
        // The score: how many records have the commonest field count, when
        // that count is more than one.
        QHash<qsizetype, qsizetype> counts;
        for (const QStringList &fields : collector.records)
            ++counts[fields.size()];
        qsizetype score = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.key() > 1)
                score = std::max(score, it.value() * 1000 + it.key());
        }
        if (score > bestScore) {
            bestScore = score;
            best = separator;
        }
    }
    return best;
}

std::optional<QList<QStringList>> parse(const QString &text, QChar separator, QString *error,
                                        const std::function<bool(qint64, qint64)> &progress)
{
    Collector collector;
    bool cancelled = false;
    if (!run(text.toUtf8(), separator, &collector, true, error, progress, &cancelled)) {
        if (cancelled && error)
            error->clear();
        return std::nullopt;
    }
    if (!collector.current.isEmpty())
        collector.records.append(collector.current);
    return collector.records;
}

struct Parser::State {
    csv_parser parser;
    Collector collector;
    qsizetype records = 0; // completed so far, handed over or not
};

Parser::Parser(QChar separator) : d(std::make_unique<State>())
{
    csv_init(&d->parser, 0);
    csv_set_delim(&d->parser, static_cast<unsigned char>(separator.toLatin1()));
    csv_set_space_func(&d->parser, isSpace);
    csv_set_blk_size(&d->parser, 4096);
}

Parser::~Parser()
{
    csv_free(&d->parser);
}

bool Parser::feed(QByteArrayView utf8, QList<QStringList> *records, QString *error)
{
    const size_t length = size_t(utf8.size());
    if (csv_parse(&d->parser, utf8.data(), length, onField, onRecord, &d->collector) != length) {
        if (error)
            *error = QString::fromUtf8(csv_strerror(csv_error(&d->parser)));
        return false;
    }
    d->records += d->collector.records.size();
    *records += std::move(d->collector.records);
    d->collector.records.clear();
    return true;
}

bool Parser::finish(QList<QStringList> *records, QString *error)
{
    // As parse: a quoted field still open at the end would swallow the rest.
    if (d->parser.pstate == FieldBegun && d->parser.quoted) {
        if (error)
            *error = QStringLiteral("מירכאות שלא נסגרו ברשומה %1").arg(d->records + 1);
        return false;
    }
    if (csv_fini(&d->parser, onField, onRecord, &d->collector) != 0) {
        if (error)
            *error = QString::fromUtf8(csv_strerror(csv_error(&d->parser)));
        return false;
    }
    if (!d->collector.current.isEmpty())
        d->collector.records.append(d->collector.current);
    *records += std::move(d->collector.records);
    d->collector.records.clear();
    return true;
}

QString record(const QStringList &fields, QChar separator)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += separator;
        const QString &field = fields.at(i);
        const bool quote = field.contains(separator) || field.contains(QLatin1Char('"'))
                           || field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'))
                           || field.startsWith(QLatin1Char(' ')) || field.endsWith(QLatin1Char(' '));
        if (quote) {
            QString escaped = field;
            escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
            line += QLatin1Char('"') + escaped + QLatin1Char('"');
        } else {
            line += field;
        }
    }
    return line + QLatin1String("\r\n");
}

QString separatorName(QChar separator)
{
    return separator == QLatin1Char('\t') ? QStringLiteral("tab") : QString(separator);
}

std::optional<QChar> separatorFromName(const QString &name)
{
    if (name == QLatin1String("tab") || name == QLatin1String("\\t") || name == QLatin1String("\t"))
        return QLatin1Char('\t');
    if (name == QLatin1String(",") || name == QLatin1String("comma"))
        return QLatin1Char(',');
    if (name == QLatin1String(";") || name == QLatin1String("semicolon"))
        return QLatin1Char(';');
    return std::nullopt;
}

} // namespace Exchange::Csv
