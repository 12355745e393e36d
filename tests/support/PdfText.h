#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

// The text of a PDF file, page by page, as pdftotext reads it, without the
// direction marks it wraps right-to-left runs in. Empty when it cannot be read.
// With layout, each line keeps its columns (a contents line with its page number).
inline QStringList pdfPages(const QString &file, bool layout = false)
{
    QProcess pdftotext;
    QStringList args{QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")};
    if (layout)
        args.prepend(QStringLiteral("-layout"));
    pdftotext.start(QStringLiteral("pdftotext"), args);
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
        return {};
    QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    text.remove(QRegularExpression(QStringLiteral("[\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
    QStringList pages = text.split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The page count pdfinfo reports, or -1 when it cannot read the file.
inline int pdfPageCount(const QString &file)
{
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {file});
    if (!pdfinfo.waitForFinished(60000) || pdfinfo.exitCode() != 0)
        return -1;
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(pdfinfo.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}
