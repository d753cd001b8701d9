/*
 * Converts between QString and narrow text in a configurable code page through ICU, and decodes
 * marked Unicode text through Qt. The code page name is the shared state: a mutex guards it, and
 * each legacy conversion copies it and opens its own converter. Both legacy directions call ICU
 * twice, first to measure and then to fill a buffer of exactly that size. Marked text never
 * consults the setting.
 */
#include "foundation/Kxcodepage.h"

#include <QStringDecoder>

#include <unicode/ucnv.h>

#include <memory>
#include <mutex>

namespace praxel {

namespace {

std::mutex settingMutex;
std::string legacyCodePage = kDefaultLegacyCodePage;

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter OpenConverter(const std::string& name)
{
    UErrorCode error = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.c_str(), &error));
    if (U_FAILURE(error))
        return nullptr;
    return converter;
}

const UChar* Units(const QString& text) { return reinterpret_cast<const UChar*>(text.utf16()); }

} // namespace

bool SetLegacyCodePage(const std::string& name)
{
    // The trial converter is closed again before the lock is taken, so the lock covers only the
    // assignment.
    if (name.empty() || !OpenConverter(name))
        return false;
    std::lock_guard lock(settingMutex);
    legacyCodePage = name;
    return true;
}

std::string LegacyCodePage()
{
    std::lock_guard lock(settingMutex);
    return legacyCodePage;
}

QString DecodeLegacyText(std::string_view bytes)
{
    Converter converter = OpenConverter(LegacyCodePage());
    if (!converter || bytes.empty())
        return {};
    const auto size = static_cast<int32_t>(bytes.size());
    UErrorCode error = U_ZERO_ERROR;
    // With no room given, ICU returns the length needed and reports an overflow, so that one error
    // is expected here.
    const int32_t length = ucnv_toUChars(converter.get(), nullptr, 0, bytes.data(), size, &error);
    if (error != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(error))
        return {};
    QString text(length, Qt::Uninitialized);
    // ICU functions do nothing when handed a code that already holds a failure, so the overflow
    // must be cleared.
    error = U_ZERO_ERROR;
    ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()), length, bytes.data(),
                  size, &error);
    // The buffer has no room for a terminator, which ICU reports as a warning; QString keeps its
    // own.
    if (U_FAILURE(error) && error != U_STRING_NOT_TERMINATED_WARNING)
        return {};
    return text;
}

std::string EncodeLegacyText(const QString& text)
{
    Converter converter = OpenConverter(LegacyCodePage());
    if (!converter || text.isEmpty())
        return {};
    UErrorCode error = U_ZERO_ERROR;
    // Measured in bytes, not characters: in GBK the single unit U+4E2D needs 2.
    const int32_t length = ucnv_fromUChars(converter.get(), nullptr, 0, Units(text),
                                           static_cast<int32_t>(text.size()), &error);
    if (error != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(error))
        return {};
    std::string bytes(static_cast<size_t>(length), '\0');
    error = U_ZERO_ERROR;
    ucnv_fromUChars(converter.get(), bytes.data(), length, Units(text),
                    static_cast<int32_t>(text.size()), &error);
    if (U_FAILURE(error) && error != U_STRING_NOT_TERMINATED_WARNING)
        return {};
    return bytes;
}

QString ReplaceUnpairedSurrogates(QString text)
{
    // A valid pair is stepped over whole. The units D83D DE00 D83D keep the first two, and the
    // last becomes FFFD.
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
            ++at;
        else if (text[at].isSurrogate())
            text[at] = QChar::ReplacementCharacter;
    }
    return text;
}

std::optional<QString> DecodeMarkedText(std::string_view bytes)
{
    // substr stops at the end of the input, so bytes shorter than the mark simply compare unequal.
    const auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    const auto decode = [&](QStringConverter::Encoding encoding, size_t skip) {
        // Without this flag the decoder would also drop a second mark following the one skipped by
        // hand.
        QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom);
        return ReplaceUnpairedSurrogates(
            decoder(QByteArrayView(bytes.data() + skip, static_cast<qsizetype>(bytes.size() - skip))));
    };
    if (starts("\xEF\xBB\xBF"))
        return decode(QStringConverter::Utf8, 3);
    if (starts("\xFF\xFE"))
        return decode(QStringConverter::Utf16LE, 2);
    if (starts("\xFE\xFF"))
        return decode(QStringConverter::Utf16BE, 2);
    return std::nullopt;
}

} // namespace praxel
