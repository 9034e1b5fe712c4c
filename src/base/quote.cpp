/*
 * Builds the quoted form in one pass: ASCII bytes go through a table of escapes, while bytes from
 * 0x80 up are first decoded as UTF-8. Each step moves past exactly what it handled, one byte or a
 * whole character.
 */
#include "base/quote.hpp"

#include <glib.h>

#include <format>

namespace store {

std::string quoteText(std::string_view s) {
    std::string out = "\"";
    for (const char* p = s.data(); p < s.data() + s.size();) {
        auto c = static_cast<unsigned char>(*p);
        if (c >= 0x80) {
            gunichar u = g_utf8_get_char_validated(p, static_cast<gssize>(s.data() + s.size() - p));
            // GLib answers -1 for an invalid sequence and -2 for one cut off by the end of the
            // text. Just one byte is escaped, so decoding resumes right behind it.
            if (u == static_cast<gunichar>(-1) || u == static_cast<gunichar>(-2)) {
                out += std::format("\\x{:02x}", c);
                ++p;
                continue;
            }
            const char* next = g_utf8_next_char(p);
            if (g_unichar_isprint(u) && !g_unichar_isspace(u)) {
                out.append(p, next);
            } else {
                out += u <= 0xffff ? std::format("\\u{:04x}", u) : std::format("\\U{:08x}", u);
            }
            p = next;
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < ' ' || c == 0x7f) {
                    out += std::format("\\x{:02x}", c);
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++p;
    }
    out += '"';
    return out;
}

}  // namespace store
