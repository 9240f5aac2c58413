#include "production/ProductionStore.h"

namespace kvw::production {

StoreStatus ProductionStore::EachRow(
    RowFilter filter, const std::function<void(const ProductionRow&)>& visit, size_t perPage)
{
    for (;;) {
        auto page = Page(filter, perPage);
        if (!page.ok())
            return StoreStatus::FailureOf(page);
        for (const ProductionRow& row : page.value().rows)
            visit(row);
        // A short page is the last; an empty one has no place to go on from.
        if (page.value().rows.size() < perPage || !page.value().last)
            return StoreOk();
        filter.after = page.value().last;
    }
}

StoreResult<std::vector<ProductionRow>> ProductionStore::Rows(const RowFilter& filter)
{
    std::vector<ProductionRow> rows;
    StoreStatus read = EachRow(filter, [&rows](const ProductionRow& row) { rows.push_back(row); });
    if (!read.ok())
        return StoreResult<std::vector<ProductionRow>>::FailureOf(read);
    return rows;
}

} // namespace kvw::production
