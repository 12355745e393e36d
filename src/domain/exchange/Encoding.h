#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringConverter>
#include <QStringDecoder>

#include <optional>

// The text encodings files come in from the tools an office uses: UTF-8 (with
// or without a byte-order mark), UTF-16 (with its mark, or known by its zero
// bytes), Windows-1255, in which Excel saves Hebrew on older Windows, and
// ISO-8859-8, in which older systems kept Hebrew (often in visual order).
namespace Exchange {

enum class Encoding { Utf8, Utf16, Windows1255, Iso88598 };

// "UTF-8", "UTF-16", "Windows-1255", "ISO-8859-8": what the user is shown and types.
QString encodingName(Encoding encoding);
std::optional<Encoding> encodingFromName(const QString &name);

// The text of bytes in encoding; nothing when they are not text in it (an
// invalid sequence, or control characters no text file holds).
std::optional<QString> decode(const QByteArray &bytes, Encoding encoding);

// The encoding the bytes are most likely in, with their text: a byte-order
// mark decides; else valid UTF-8; else the Hebrew code page ICU's detector
// finds likelier (Windows-1255 unless it is sure of ISO-8859-8), then the
// other. Nothing when none gives sensible text; tried then names what was
// tried, for the message.
struct Decoded {
    Encoding encoding;
    QString text;
};
std::optional<Decoded> detectAndDecode(const QByteArray &bytes, QString *tried = nullptr);

// decode for a file too large to hold, a piece at a time (UTF-8 and the
// code pages; a UTF-8 byte-order mark is skipped).
class StreamDecoder {
public:
    explicit StreamDecoder(Encoding encoding);
    // The text of the next piece; nothing when the bytes are not text in the
    // encoding, as decode tells.
    std::optional<QString> decode(QByteArrayView piece);

private:
    QStringDecoder m_decoder;
    bool m_unicode;
};

// text in encoding (UTF-8 and UTF-16 with their byte-order mark). In a code
// page a character it lacks fails the whole text.
std::optional<QByteArray> encode(const QString &text, Encoding encoding);
// True when every character of text has a place in encoding.
bool canEncode(const QString &text, Encoding encoding);

// Bytes in any encoding ICU knows by name (Shift_JIS, windows-1252,
// ISO-8859-2, KOI8-R…). A sequence that is not valid in it becomes U+FFFD and
// only that one; replaced says whether any did. Nothing for an unknown name.
std::optional<QString> decodeNamed(const QByteArray &bytes, const QByteArray &charset,
                                   bool *replaced = nullptr);

// The 8-bit encoding ICU's detector finds likeliest for bytes that are not
// UTF-8 (an ICU name), or nothing when it is not sure.
std::optional<QByteArray> detectCharset(const QByteArray &bytes);

// UTF-16 without its mark, known by the zero bytes of Latin text: the byte
// order it is in, or nothing.
std::optional<QStringConverter::Encoding> unmarkedUtf16(const QByteArray &bytes);

} // namespace Exchange
