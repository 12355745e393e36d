#include "domain/exchange/Encoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace Exchange {

namespace {

const char *const Windows1255 = "windows-1255";

// Text files hold no control characters but tab and line breaks; a file that
// decodes to them is in another encoding (or is not text).
bool sensible(const QString &text)
{
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0x7f || c == 0xfffd)
            return false;
    }
    return true;
}

std::optional<QString> strictDecode(QStringDecoder &decoder, QByteArrayView bytes)
{
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(bytes);
    if (decoder.hasError() || !sensible(text))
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
        return std::nullopt; // without its mark the byte order is a guess
    }
    case Encoding::Windows1255: {
        QStringDecoder decoder(Windows1255);
        return strictDecode(decoder, bytes);
    }
    }
    return std::nullopt;
}

std::optional<Decoded> detectAndDecode(const QByteArray &bytes, QString *tried)
{
    if (tried)
        *tried = QStringLiteral("UTF-8, UTF-16, Windows-1255");
    if (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff")) {
        if (std::optional<QString> text = decode(bytes, Encoding::Utf16))
            return Decoded{Encoding::Utf16, *text};
        return std::nullopt;
    }
    for (const Encoding encoding : {Encoding::Utf8, Encoding::Windows1255}) {
        if (std::optional<QString> text = decode(bytes, encoding))
            return Decoded{encoding, *text};
        if (bytes.startsWith("\xef\xbb\xbf"))
            return std::nullopt; // marked UTF-8 that is not
    }
    return std::nullopt;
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
    case Encoding::Windows1255: {
        // The code page's converter puts a substitute for what it lacks:
        // decoding back shows whether every character came through.
        QStringEncoder encoder(Windows1255);
        if (!encoder.isValid())
            return std::nullopt;
        QByteArray bytes = encoder.encode(text);
        if (encoder.hasError() || decode(bytes, Encoding::Windows1255) != text)
            return std::nullopt;
        return bytes;
    }
    }
    return std::nullopt;
}

bool canEncode(const QString &text, Encoding encoding)
{
    return encoding != Encoding::Windows1255 || encode(text, encoding).has_value();
}

} // namespace Exchange
