/*
 * Matches chip names typed by hand against the catalogue. One function settles on a single entry
 * or none; the other ranks entries by edit distance, for suggestions when there is no match. Both
 * compare in lower case but return the catalogue's own spelling.
 */
#include "catalog/ChipNames.h"

#include <algorithm>
#include <numeric>

#include "document/ValueText.h"

namespace kvw {

namespace {

// Insertions, deletions and substitutions that turn a into b.
size_t EditDistance(std::string_view a, std::string_view b)
{
    // A single row of the distance table is enough. After round i, row[j] is the distance from the
    // first i characters of a to the first j of b.
    std::vector<size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), size_t { 0 });
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            // row[j] still holds the previous round's value, row[j - 1] is already new, and
            // diagonal keeps the old row[j - 1] that was overwritten.
            row[j] = std::min({ row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1) });
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

std::optional<std::string> CatalogueSpelling(const Catalog& catalog, std::string_view typed)
{
    // The exact spelling comes first, so either of two names that differ only in case can still be
    // chosen.
    if (std::ranges::find(catalog.entries, typed) != catalog.entries.end())
        return std::string(typed);
    const std::string lowered = LowerCase(typed);
    std::optional<std::string> found;
    for (const std::string& entry : catalog.entries) {
        if (LowerCase(entry) != lowered)
            continue;
        if (found)
            return std::nullopt;
        found = entry;
    }
    return found;
}

std::vector<std::string> NearestChipNames(const Catalog& catalog, std::string_view typed, size_t count)
{
    const std::string lowered = LowerCase(typed);
    // A slip of a few characters in a name of this length; more is another name.
    const size_t nearEnough = std::max<size_t>(2, lowered.size() / 3);
    struct Candidate {
        size_t distance;
        size_t order;
    };
    std::vector<Candidate> candidates;
    for (size_t i = 0; i < catalog.entries.size(); ++i) {
        const std::string entry = LowerCase(catalog.entries[i]);
        // A typed beginning counts as distance 0 however much is missing. Empty input is excluded
        // because every name starts with it.
        const size_t distance = !lowered.empty() && entry.starts_with(lowered) ? 0 : EditDistance(lowered, entry);
        if (distance <= nearEnough)
            candidates.push_back({ distance, i });
    }
    // The stable sort keeps catalogue order among equal distances.
    std::ranges::stable_sort(candidates, {}, &Candidate::distance);
    std::vector<std::string> nearest;
    for (const Candidate& candidate : candidates) {
        if (nearest.size() == count)
            break;
        nearest.push_back(catalog.entries[candidate.order]);
    }
    return nearest;
}

} // namespace kvw
