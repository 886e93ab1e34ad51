/*
 * Splits text into lines and pieces and reads integers from them. The views returned point into
 * the caller's text, which must outlive them. A malformed number comes back as nullopt, not as an
 * exception.
 */
#include "text/FontText.h"

#include <charconv>

namespace ferno::fonttext {

std::string_view trimmed(std::string_view line)
{
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = line.find_last_not_of(" \t");
    return line.substr(first, last - first + 1);
}

bool LineReader::next(std::string_view& line)
{
    if (at_ >= text_.size()) return false;
    const std::size_t start = at_;
    // "a\r\nb" gives "a", then an empty line with this flag set, then "b". A plain "\n\n" leaves
    // it false, as the byte before is no CR.
    inCrLf_ = start > 0 && text_[start - 1] == '\r' && text_[start] == '\n';
    std::size_t i = at_;
    while (i < text_.size()) {
        const unsigned char c = static_cast<unsigned char>(text_[i]);
        std::size_t breakLength = 0;
        if (c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            breakLength = 1;
        } else if (c == 0xC2 && i + 1 < text_.size() && static_cast<unsigned char>(text_[i + 1]) == 0x85) {
            // NEL takes two bytes in UTF-8, LS and PS three. The size tests keep a sequence cut
            // off at the end of the text from being read past it.
            breakLength = 2;
        } else if (c == 0xE2 && i + 2 < text_.size() && static_cast<unsigned char>(text_[i + 1]) == 0x80
            && (static_cast<unsigned char>(text_[i + 2]) == 0xA8 || static_cast<unsigned char>(text_[i + 2]) == 0xA9)) {
            breakLength = 3;
        }
        if (breakLength != 0) {
            line = text_.substr(start, i - start);
            at_ = i + breakLength;
            return true;
        }
        ++i;
    }
    // A final break adds no empty line: "a\n" gives only "a".
    line = text_.substr(start);
    at_ = text_.size();
    return true;
}

std::vector<std::string_view> pieces(std::string_view line, std::size_t most)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size() && out.size() < most) {
        const auto end = line.find(' ', i);
        const auto piece = line.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
        if (!piece.empty()) out.push_back(piece);
        if (end == std::string_view::npos) break;
        i = end + 1;
    }
    return out;
}

std::optional<std::int64_t> decimal(std::string_view piece)
{
    // std::from_chars takes a minus but no plus, so the plus is removed here; "+-5" is refused
    // because the rest would parse as -5.
    if (!piece.empty() && piece.front() == '+') {
        piece.remove_prefix(1);
        if (!piece.empty() && piece.front() == '-') return std::nullopt;
    }
    if (piece.empty()) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // "12px" parses as 12 but stops before the end, so it is refused.
    if (error != std::errc {} || end != piece.data() + piece.size()) return std::nullopt;
    return value;
}

} // namespace ferno::fonttext
