#include "Basic/SaturatedInt.h"

#include <climits>

int saturatedInt(const std::string& text, std::size_t at) {
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    // Accumulate towards the sign so INT_MIN needs no special case; stop growing at the bound.
    long long total = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        total = total * 10 + (text[at] - '0');
        if (total > static_cast<long long>(INT_MAX) + 1)
            total = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        return static_cast<int>(-total);
    return total > INT_MAX ? INT_MAX : static_cast<int>(total);
}
