/*
 * Draws a text in a font, either as it stands or broken into lines that fit a wrap width. lines()
 * does the breaking and keeps the result with the text, font and width it was made from, so
 * drawing and measuring share it and text is measured again only after one of these changes.
 * Setters just store values. A font must be set before non-empty text is drawn or any wrapping is
 * done.
 */
#include "VemoLabel.h"

#include "VemoException.h"
#include "VemoFont.h"
#include "VemoFontManager.h"
#include "VemoFontUtf8.h"
#include "VemoOutlineFont.h"

namespace vemo {

namespace {
const char* const source_file = "src/VemoLabel";

// Scripts written without spaces between words: a line may break between
// any two of their characters.
bool breaks_anywhere(char32_t c) {
    // Hangul syllables (from 0xAC00) are outside these ranges, as Korean puts spaces between
    // words.
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

std::string without_trailing_spaces(const std::string& line, std::size_t begin, std::size_t end) {
    while (end > begin && line[end - 1] == ' ') --end;
    return line.substr(begin, end - begin);
}

// Breaks one line of text (no line feeds) into lines no wider than width.
void wrap_line(Font& font, bool utf8, const std::string& text, float width, std::vector<std::string>& out) {
    // Character boundaries, and whether a line may break at each.
    std::vector<std::size_t> bounds;
    // Runs parallel to bounds, which holds byte offsets. Offset 0 is left out, since no line can
    // end there.
    std::vector<bool> can_break;
    char32_t previous = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t at = i;
        const char32_t c = utf8 ? font_utf8::next(text.data(), text.size(), i) : static_cast<unsigned char>(text[i++]);
        if (at > 0) {
            bounds.push_back(at);
            // A break comes after the spaces, before the next word: "ab cd" may break at 3 and at
            // its end, 5.
            const bool after_space = previous == ' ' && c != ' ';
            can_break.push_back(after_space || (utf8 && (breaks_anywhere(c) || breaks_anywhere(previous)) && c != ' '));
        }
        previous = c;
    }
    bounds.push_back(text.size());
    can_break.push_back(true);

    const auto fits = [&](std::size_t begin, std::size_t end) {
        const std::string piece = without_trailing_spaces(text, begin, end);
        return static_cast<float>(font.get_text_width(piece.c_str())) <= width;
    };
    std::size_t start = 0;
    std::size_t k = 0;  // the first boundary after start
    while (start < text.size()) {
        // 0 is never a boundary, so it can stand for "nothing fits".
        std::size_t best = 0, best_k = 0;
        for (std::size_t j = k; j < bounds.size(); ++j) {
            if (!can_break[j]) continue;
            // If "ab cd" has room for three characters, offset 3 fits, measured as "ab", and 5
            // does not, so the next line starts at "cd".
            if (!fits(start, bounds[j])) break;
            best = bounds[j];
            best_k = j;
        }
        if (best == 0) {
            // A word wider than the line: as many characters as fit, at least one.
            best = bounds[k];
            best_k = k;
            for (std::size_t j = k + 1; j < bounds.size() && fits(start, bounds[j]); ++j) {
                best = bounds[j];
                best_k = j;
            }
        }
        out.push_back(without_trailing_spaces(text, start, best));
        start = best;
        k = best_k + 1;
        // Spaces at a break are dropped so the next line starts with its word; k must move along
        // with start.
        while (start < text.size() && text[start] == ' ') {
            ++start;
            while (k < bounds.size() && bounds[k] <= start) ++k;
        }
    }
}
}  // namespace

Label::Label(const std::string& name, Scene* creator)
    : Entity(name, "Label_Entity", creator), align_(0), font_(nullptr) {}

Label::~Label() {}

Font* Label::get_font() const { return font_; }

void Label::set_font(const std::string& name) {
    // The cast is unchecked, so the name must belong to a font. The label does not own it.
    font_ = static_cast<Font*>(Font_Manager::singleton()->get_resource(name));
}

std::string Label::get_text() const { return text_; }

void Label::set_text(const std::string& text) { text_ = text; }

unsigned int Label::get_align() const { return align_; }

unsigned int Label::set_align(unsigned int align) {
    const unsigned int previous = align_;
    align_ = align;
    return previous;
}

// Zero, a negative width and NaN all turn wrapping off.
void Label::set_wrap_width(float width) { wrap_width_ = width > 0.0f ? width : 0.0f; }

// Returns a copy, which stays valid when the cached lines are rebuilt.
std::vector<std::string> Label::get_lines() const { return lines(); }

const std::vector<std::string>& Label::lines() const {
    // Without wrapping the font does not affect the lines, so null stands in for it and a font
    // change keeps the cache.
    const Font* font = wrap_width_ > 0.0f ? font_ : nullptr;
    if (wrap_width_ > 0.0f && !font_) throw scene_error(name_ + " Lable font not set.", __LINE__, source_file);
    if (wrapped_font_ == font && wrapped_width_ == wrap_width_ && wrapped_text_ == text_ && !wrapped_.empty())
        return wrapped_;
    std::vector<std::string> made;
    // Only outline fonts are read as UTF-8; for others each byte is one character.
    const bool utf8 = dynamic_cast<const Outline_Font*>(font) != nullptr;
    std::size_t begin = 0;
    while (!text_.empty()) {
        const std::size_t end = text_.find('\n', begin);
        const std::string line = text_.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        // wrap_line adds nothing for an empty line, so it is added here: "a\n\nb" gives three
        // lines.
        if (line.empty() || !font)
            made.push_back(line);
        else
            wrap_line(*font_, utf8, line, wrap_width_, made);
        if (end == std::string::npos) break;
        begin = end + 1;
    }
    // Stored only once complete, so an exception while measuring leaves the old cache whole.
    wrapped_.swap(made);
    wrapped_text_ = text_;
    wrapped_font_ = font;
    wrapped_width_ = wrap_width_;
    return wrapped_;
}

int Label::get_text_height() const {
    if (text_.empty() || !font_) return 0;
    return static_cast<int>(lines().size()) * font_->get_height();
}

void Label::draw() {
    if (!visible_) return;
    float ox = 0.0f, oy = 0.0f;
    int font_align = 0;
    // The first matching bit decides alone: 5 acts as 1. The font numbers its alignments
    // differently, 2 for centre and 1 for right.
    if (align_ & 1) {
        ox = size_.width * 0.5f;
        font_align = 2;
    } else if (align_ & 2) {
        ox = size_.width;
        font_align = 1;
    } else if (align_ & 4) {
        oy = size_.height * 0.5f;
    } else if (align_ & 8) {
        oy = size_.height;
    }
    if (text_.empty()) return;
    if (!font_) throw scene_error(name_ + " Lable font not set.", __LINE__, source_file);
    const Point p = get_absolute_position();
    if (wrap_width_ > 0.0f) {
        int y = static_cast<int>(p.y + oy);
        for (const std::string& line : lines()) {
            // Each line is aligned by itself around the same x.
            font_->draw_text(static_cast<int>(p.x + ox), y, line.c_str(), font_align, color());
            y += font_->get_height();
        }
        return;
    }
    font_->draw_text(static_cast<int>(p.x + ox), static_cast<int>(p.y + oy), text_.c_str(), font_align,
                     color());
}

}  // namespace vemo
