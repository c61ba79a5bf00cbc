// PackBits encoding: runs of equal bytes become repeat packets, everything else literal packets.
#include "formats/PackBits.h"

#include <algorithm>

namespace pg {

void PackBitsEncode(std::span<const std::uint8_t> row, std::vector<std::uint8_t>& out) {
    const std::size_t n = row.size();
    // run[i]: length of the run of equal bytes that byte i belongs to.
    std::vector<std::uint32_t> run(n);
    for (std::size_t start = 0; start < n;) {
        std::size_t end = start + 1;
        while (end < n && row[end] == row[start]) ++end;
        std::fill(run.begin() + std::ptrdiff_t(start), run.begin() + std::ptrdiff_t(end),
                  std::uint32_t(end - start));
        start = end;
    }
    // A pair of equal bytes next to literal data joins the literal.
    for (std::size_t i = 1; i + 1 < n; ++i)
        if (run[i] == 2 && row[i] == row[i + 1] && run[i - 1] == 1) run[i] = run[i + 1] = 1;
    for (std::size_t i = n; i-- > 0;)
        if (i + 2 < n && run[i] == 2 && row[i] == row[i + 1] && run[i + 2] == 1) run[i] = run[i + 1] = 1;

    for (std::size_t p = 0; p < n;) {
        if (run[p] == 1) {
            std::size_t count = 1;
            while (count < 128 && p + count < n && run[p + count] == 1) ++count;
            out.push_back(std::uint8_t(count - 1));
            out.insert(out.end(), row.begin() + std::ptrdiff_t(p), row.begin() + std::ptrdiff_t(p + count));
            p += count;
        } else {
            std::size_t count = 1;
            while (count < 128 && p + count < n && row[p + count] == row[p]) ++count;
            out.push_back(std::uint8_t(1 - int(count)));
            out.push_back(row[p]);
            p += count;
        }
    }
}

} // namespace pg
