#include "domain/exchange/Encoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <unicode/ucsdet.h>

#include <memory>

namespace Exchange {

namespace {

const char *const Windows1255 = "windows-1255";
const char *const Iso88598 = "ISO-8859-8";

const char *codePage(Encoding encoding)
{
    return encoding == Encoding::Iso88598 ? Iso88598 : Windows1255;
}

// Text files hold no control characters but tab and line breaks; a file that
// decodes to them is in another encoding (or is not text).
// A U+FFFD written as such in a Unicode file is a character like any other
// (a value an earlier import replaced); from a code page it is a byte it
// lacks, and so is a C1 control (ISO-8859-8 gives them for Windows-1255's
// letters and signs in 0x80-0x9F).
bool sensible(const QString &text, bool unicode)
{
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0x7f
            || (!unicode && (c == 0xfffd || (c >= 0x80 && c < 0xa0))))
            return false;
    }
    return true;
}

std::optional<QString> strictDecode(QStringDecoder &decoder, QByteArrayView bytes, bool unicode = true)
{
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(bytes);
    if (decoder.hasError() || !sensible(text, unicode))
        return std::nullopt;
    return text;
}

} // namespace

QString encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Utf16:
        return QStringLiteral("UTF-16");
    case Encoding::Windows1255:
        return QStringLiteral("Windows-1255");
    case Encoding::Iso88598:
        return QStringLiteral("ISO-8859-8");
    }
    return {};
}

std::optional<Encoding> encodingFromName(const QString &name)
{
    const QString key = name.trimmed().toLower().remove(QLatin1Char('-')).remove(QLatin1Char('_'));
    if (key == QLatin1String("utf8"))
        return Encoding::Utf8;
    if (key == QLatin1String("utf16"))
        return Encoding::Utf16;
    if (key == QLatin1String("windows1255") || key == QLatin1String("cp1255") || key == QLatin1String("1255"))
        return Encoding::Windows1255;
    if (key == QLatin1String("iso88598") || key == QLatin1String("iso88598i"))
        return Encoding::Iso88598;
    return std::nullopt;
}

std::optional<QString> decode(const QByteArray &bytes, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8: {
        QStringDecoder decoder(QStringConverter::Utf8); // skips a byte-order mark
        return strictDecode(decoder, bytes);
    }
    case Encoding::Utf16: {
        if (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff")) {
            QStringDecoder decoder(bytes.startsWith("\xff\xfe") ? QStringConverter::Utf16LE
                                                                : QStringConverter::Utf16BE);
            return strictDecode(decoder, QByteArrayView(bytes).sliced(2));
        }
        // Without its mark the zero bytes of Latin text tell the order;
        // Hebrew alone has none, and little-endian is what Windows writes.
        QStringDecoder decoder(unmarkedUtf16(bytes).value_or(QStringConverter::Utf16LE));
        return strictDecode(decoder, bytes);
    }
    case Encoding::Windows1255:
    case Encoding::Iso88598: {
        QStringDecoder decoder(codePage(encoding));
        return strictDecode(decoder, bytes, false);
    }
    }
    return std::nullopt;
}

std::optional<Decoded> detectAndDecode(const QByteArray &bytes, QString *tried)
{
    if (tried)
        *tried = QStringLiteral("UTF-8, UTF-16, Windows-1255, ISO-8859-8");
    if (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff") || unmarkedUtf16(bytes)) {
        if (std::optional<QString> text = decode(bytes, Encoding::Utf16))
            return Decoded{Encoding::Utf16, *text};
        return std::nullopt;
    }
    if (std::optional<QString> text = decode(bytes, Encoding::Utf8))
        return Decoded{Encoding::Utf8, *text};
    if (bytes.startsWith("\xef\xbb\xbf"))
        return std::nullopt; // marked UTF-8 that is not
    // Excel in Israel writes Windows-1255; ISO-8859-8 (which ICU tells from
    // it only by its visual order) when the detector is sure of it.
    const bool iso = detectCharset(bytes) == QByteArray(Iso88598);
    for (const Encoding encoding : {iso ? Encoding::Iso88598 : Encoding::Windows1255,
                                    iso ? Encoding::Windows1255 : Encoding::Iso88598}) {
        if (std::optional<QString> text = decode(bytes, encoding))
            return Decoded{encoding, *text};
    }
    return std::nullopt;
}

StreamDecoder::StreamDecoder(Encoding encoding)
    : m_decoder(encoding == Encoding::Utf8    ? QStringDecoder(QStringConverter::Utf8)
                : encoding == Encoding::Utf16 ? QStringDecoder(QStringConverter::Utf16)
                                              : QStringDecoder(codePage(encoding))),
      m_unicode(encoding == Encoding::Utf8 || encoding == Encoding::Utf16)
{
}

std::optional<QString> StreamDecoder::decode(QByteArrayView piece)
{
    return strictDecode(m_decoder, piece, m_unicode);
}

std::optional<QByteArray> encode(const QString &text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return QByteArray("\xef\xbb\xbf") + text.toUtf8();
    case Encoding::Utf16: {
        QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        return QByteArray(encoder.encode(text));
    }
    case Encoding::Windows1255:
    case Encoding::Iso88598: {
        // The code page's converter puts a substitute for what it lacks:
        // decoding back shows whether every character came through.
        QStringEncoder encoder(codePage(encoding));
        if (!encoder.isValid())
            return std::nullopt;
        QByteArray bytes = encoder.encode(text);
        if (encoder.hasError() || decode(bytes, encoding) != text)
            return std::nullopt;
        return bytes;
    }
    }
    return std::nullopt;
}

bool canEncode(const QString &text, Encoding encoding)
{
    return encoding == Encoding::Utf8 || encoding == Encoding::Utf16 || encode(text, encoding).has_value();
}

std::optional<QString> decodeNamed(const QByteArray &bytes, const QByteArray &charset, bool *replaced)
{
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(bytes);
    if (replaced)
        *replaced = decoder.hasError();
    return text;
}

std::optional<QByteArray> detectCharset(const QByteArray &bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCharsetDetector, void (*)(UCharsetDetector *)> detector(ucsdet_open(&status),
                                                                                   ucsdet_close);
    if (U_FAILURE(status))
        return std::nullopt;
    ucsdet_setText(detector.get(), bytes.constData(), int32_t(std::min<qsizetype>(bytes.size(), 1 << 20)),
                   &status);
    const UCharsetMatch *match = ucsdet_detect(detector.get(), &status);
    if (U_FAILURE(status) || !match)
        return std::nullopt;
    const char *name = ucsdet_getName(match, &status);
    const int confidence = ucsdet_getConfidence(match, &status);
    if (U_FAILURE(status) || !name || confidence < 10)
        return std::nullopt;
    return QByteArray(name);
}

std::optional<QStringConverter::Encoding> unmarkedUtf16(const QByteArray &bytes)
{
    const qsizetype pairs = std::min<qsizetype>(bytes.size(), 4096) / 2;
    if (pairs < 2)
        return std::nullopt;
    qsizetype evenZeros = 0, oddZeros = 0;
    for (qsizetype i = 0; i < pairs; ++i) {
        evenZeros += bytes.at(2 * i) == 0;
        oddZeros += bytes.at(2 * i + 1) == 0;
    }
    // Text in UTF-8 or an 8-bit code page has no zero bytes at all.
    if (evenZeros * 4 >= pairs && oddZeros * 20 < evenZeros)
        return QStringConverter::Utf16BE;
    if (oddZeros * 4 >= pairs && evenZeros * 20 < oddZeros)
        return QStringConverter::Utf16LE;
    return std::nullopt;
}

} // namespace Exchange
