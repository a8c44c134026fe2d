#include "config/tvc_file.h"

#include "config/config_layouts.h"
#include "cp1250.h"
#include "jobs/version.h"

#include <cmath>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace parvel {

namespace {

// ---- Writing ----

void put(std::ostream& out, std::string_view text) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// One line of the file: "KEYn=value" or "KEY=value", CR LF.
void keyLine(std::ostream& out, std::string_view key, int number, std::string_view value) {
    std::string line(key);
    if (number > 0)
        line += std::to_string(number);
    line += '=';
    line += value;
    line += "\r\n";
    put(out, line);
}

// Every line break of the service text, whichever of CR LF, LF CR, LF or CR
// it is, becomes TAB and space: a line of its own would be read back as a key.
std::string infoValue(std::string_view info) {
    std::string value;
    for (std::size_t i = 0; i < info.size(); ++i) {
        const char c = info[i];
        if (c == '\r' || c == '\n') {
            const char pair = c == '\r' ? '\n' : '\r';
            if (i + 1 < info.size() && info[i + 1] == pair)
                ++i;
            value += "\t ";
        } else {
            value += c;
        }
    }
    return value;
}

void lines(std::ostream& out, std::string_view key, const char (*slots)[kLineSlotSize]) {
    for (int n = 1; n <= kMaxTextLines; ++n) {
        const std::string_view line = fieldView(slots[n - 1]);
        if (!line.empty())
            keyLine(out, key, n, line);
    }
}

// ---- Reading ----

enum class Encoding { Cp1250, Utf8, Utf16Le, Utf16Be };

// The file's lines as CP1250 text, whatever its encoding.
class LineReader {
public:
    enum class Result { Line, TooLong, End, Failed };

    explicit LineReader(std::istream& in) : in_(in) { detectEncoding(); }

    Result next(std::string& line) {
        line.clear();
        highSurrogate_ = 0;
        std::size_t characters = 0;
        bool tooLong = false;
        for (;;) {
            int unit = 0;
            const Result got = nextUnit(unit);
            if (got != Result::Line)
                return got; // a last line without its line end is not taken
            if (!isContinuation(unit))
                ++characters;
            if (characters > kTvcLineLimit)
                tooLong = true;
            if (!tooLong)
                appendUnit(line, unit);
            if (unit == '\n')
                break;
        }
        if (tooLong)
            return Result::TooLong;
        line.pop_back();
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (encoding_ != Encoding::Cp1250)
            line = utf8ToCp1250(line);
        return Result::Line;
    }

private:
    void detectEncoding() {
        std::string head;
        while (head.size() < 3) {
            const int c = byte();
            if (c < 0)
                break;
            head += static_cast<char>(c);
            if (head == "\xFF\xFE") {
                encoding_ = Encoding::Utf16Le;
                return;
            }
            if (head == "\xFE\xFF") {
                encoding_ = Encoding::Utf16Be;
                return;
            }
            if (head == "\xEF\xBB\xBF") {
                encoding_ = Encoding::Utf8;
                return;
            }
        }
        pending_ = head;
    }

    // The next byte, -1 at the end, -2 when the stream failed.
    int byte() {
        if (pendingAt_ < pending_.size())
            return static_cast<unsigned char>(pending_[pendingAt_++]);
        char c = 0;
        if (in_.get(c))
            return static_cast<unsigned char>(c);
        return in_.bad() ? -2 : -1;
    }

    // The next byte, or in UTF-16 the next code unit.
    Result nextUnit(int& unit) {
        const int first = byte();
        if (first < 0)
            return first == -2 ? Result::Failed : Result::End;
        if (encoding_ != Encoding::Utf16Le && encoding_ != Encoding::Utf16Be) {
            unit = first;
            return Result::Line;
        }
        const int second = byte();
        if (second < 0)
            return second == -2 ? Result::Failed : Result::End;
        unit = encoding_ == Encoding::Utf16Le ? first | second << 8 : first << 8 | second;
        return Result::Line;
    }

    // A unit that continues the character before it (counted once).
    bool isContinuation(int unit) const {
        switch (encoding_) {
        case Encoding::Utf8:
            return (unit & 0xC0) == 0x80;
        case Encoding::Utf16Le:
        case Encoding::Utf16Be:
            return unit >= 0xDC00 && unit <= 0xDFFF;
        default:
            return false;
        }
    }

    // CP1250 and UTF-8 bytes are kept as they come; UTF-16 is turned into
    // UTF-8 on the way, a lone surrogate into U+FFFD.
    void appendUnit(std::string& line, int unit) {
        if (encoding_ != Encoding::Utf16Le && encoding_ != Encoding::Utf16Be) {
            line += static_cast<char>(unit);
            return;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (highSurrogate_ != 0)
                appendCodePoint(line, 0xFFFD);
            highSurrogate_ = unit;
            return;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (highSurrogate_ == 0) {
                appendCodePoint(line, 0xFFFD);
                return;
            }
            appendCodePoint(line, 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00));
            highSurrogate_ = 0;
            return;
        }
        if (highSurrogate_ != 0) {
            appendCodePoint(line, 0xFFFD);
            highSurrogate_ = 0;
        }
        appendCodePoint(line, unit);
    }

    static void appendCodePoint(std::string& out, int cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | cp >> 18);
            out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    std::istream& in_;
    Encoding encoding_ = Encoding::Cp1250;
    std::string pending_;
    std::size_t pendingAt_ = 0;
    int highSurrogate_ = 0;
};

enum class Field { VatFlag, VatRate, HeaderLine, TrailerLine, Dkp, VatId, Info };

struct Key {
    std::string_view text;
    bool numbered;
    Field field;
};

// Tried in this order; the first that matches decides.
constexpr Key kKeys[] = {
    {"VAT_FLAG_", true, Field::VatFlag},
    {"VAT_RATE_", true, Field::VatRate},
    {"LOGO_LINE_", true, Field::HeaderLine},
    {"TRAIL_LINE_", true, Field::TrailerLine},
    {"UID", false, Field::Dkp},
    {"TPN", false, Field::VatId},
    {"INFO", false, Field::Info},
};

// Of the characters between a numbered key and its "=", only so many count.
constexpr std::size_t kNumberCharacters = 49;

bool match(std::string_view line, const Key& key, long long& number, std::string_view& value) {
    if (line.empty() || line.front() == '#' || line.substr(0, key.text.size()) != key.text)
        return false;
    const std::string_view rest = line.substr(key.text.size());
    if (!key.numbered) {
        if (rest.empty() || rest.front() != '=')
            return false;
        number = 0;
        value = rest.substr(1);
        return true;
    }
    const std::size_t equals = rest.find('=');
    if (equals == std::string_view::npos)
        return false;
    number = leadingInteger(rest.substr(0, std::min(equals, kNumberCharacters)));
    value = rest.substr(equals + 1);
    return true;
}

bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// Lines and identifiers become arguments of printer commands, where a TAB
// would split them: every control byte becomes a blank.
std::string printable(std::string_view value) {
    std::string text(value);
    for (char& c : text) {
        if (isControl(c))
            c = ' ';
    }
    return text;
}

std::string serviceText(std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\t' && i + 1 < value.size() && value[i + 1] == ' ') {
            text += "\r\n";
            ++i;
        } else {
            text += isControl(value[i]) ? ' ' : value[i];
        }
    }
    return text;
}

// Applies one matched line; 0 or the line's error.
int apply(ConfigurationSet& set, Field field, long long number, std::string_view value) {
    const bool vat = field == Field::VatFlag || field == Field::VatRate;
    const int capacity = vat ? kMaxVatRates : kMaxTextLines;
    const bool inRange = number >= 1 && number <= capacity;
    switch (field) {
    case Field::VatFlag: {
        const long long flag = leadingInteger(value);
        if (number == 0 || (flag == 0 && (value.empty() || value.front() != '0')))
            return kTvcBadFlag;
        if (inRange)
            set.vatFlag[number - 1] =
                flag >= 0 && flag <= 4 ? static_cast<std::int32_t>(flag) : kVatUnused;
        return 0;
    }
    case Field::VatRate: {
        if (number == 0)
            return kTvcBadRate;
        if (!inRange)
            return 0;
        const double rate = leadingDecimal(value);
        if (!std::isfinite(rate))
            return kTvcBadRate;
        // As the VAT editor takes a typed rate.
        set.vatRate[number - 1] = rate > 100.0 ? 100.0 : (rate >= 0.0 ? rate : 0.0);
        return 0;
    }
    case Field::HeaderLine:
    case Field::TrailerLine:
        if (number == 0)
            return kTvcBadLine;
        if (inRange) {
            char* slot = field == Field::HeaderLine ? set.headerLine[number - 1]
                                                    : set.trailerLine[number - 1];
            copyField(slot, kLineSlotSize, printable(value));
        }
        return 0;
    case Field::Dkp:
        copyField(set.dkp, printable(value));
        return 0;
    case Field::VatId:
        copyField(set.vatId, printable(value));
        return 0;
    case Field::Info:
        copyField(set.serviceInfo, serviceText(value));
        return 0;
    }
    return 0;
}

} // namespace

void writeTvc(const ConfigurationSet& set, std::ostream& out) {
    put(out, "# Generated by Parvel v ");
    put(out, kVersionText);
    put(out, "\r\n# Do not edit this file manualy !\r\n\r\n");
    if (const std::string_view vatId = fieldView(set.vatId); !vatId.empty()) {
        put(out, "# Store Fiscal ID\r\n");
        keyLine(out, "TPN", 0, vatId);
        put(out, "\r\n");
    }
    if (const std::string_view dkp = fieldView(set.dkp); !dkp.empty()) {
        put(out, "# Unique ID\r\n");
        keyLine(out, "UID", 0, dkp);
        put(out, "\r\n");
    }
    put(out, "# VAT settings - unsupported VAT entry numbers will be ignored\r\n");
    for (int n = 1; n <= kMaxVatRates; ++n) {
        keyLine(out, "VAT_RATE_", n, formatRate(set.vatRate[n - 1]));
        keyLine(out, "VAT_FLAG_", n, std::to_string(set.vatFlag[n - 1]));
    }
    put(out, "\r\n# Text Header - unsupported logo lines number will be ignored\r\n");
    lines(out, "LOGO_LINE_", set.headerLine);
    put(out, "\r\n# Text Trailer - unsupported logo lines number will be ignored\r\n");
    lines(out, "TRAIL_LINE_", set.trailerLine);
    put(out, "\r\n# Additional information\r\n");
    if (const std::string_view info = fieldView(set.serviceInfo); !info.empty())
        keyLine(out, "INFO", 0, infoValue(info));
    put(out, "\r\n");
}

int readTvc(std::istream& in, ConfigurationSet& set) {
    LineReader reader(in);
    std::string line;
    for (;;) {
        switch (reader.next(line)) {
        case LineReader::Result::End:
            return 0;
        case LineReader::Result::Failed:
            return kTvcReadFailed;
        case LineReader::Result::TooLong:
            continue;
        case LineReader::Result::Line:
            break;
        }
        for (const Key& key : kKeys) {
            long long number = 0;
            std::string_view value;
            if (!match(line, key, number, value))
                continue;
            if (const int error = apply(set, key.field, number, value))
                return error;
            break;
        }
    }
}

} // namespace parvel
