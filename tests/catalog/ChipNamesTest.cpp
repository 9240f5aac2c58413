#include "catalog/ChipNames.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kvw {
namespace {

const Catalog kCatalog { .status = CatalogStatus::Ok,
    .entries = { "KV16A08", "KV192D1", "KV96C20", "TQ41A30011R", "TQ41A30012R", "TQ512031", "tq512031" } };

TEST(CatalogueSpelling, FindsTheEntryInAnyCaseButNeverGuessesBetweenTwins)
{
    const struct {
        const char* typed;
        std::optional<std::string> spelling;
    } cases[] = {
        { "KV16A08", "KV16A08" },
        { "kv16a08", "KV16A08" },
        { "Kv192d1", "KV192D1" },
        { "tq512031", "tq512031" }, // spelt just so: that entry, not its twin
        { "Tq512031", std::nullopt }, // two entries differ from it only in case
        { "KV16A0", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CatalogueSpelling(kCatalog, c.typed), c.spelling) << c.typed;
}

TEST(NearestChipNames, SuggestsSlipsAndBeginningsNearestFirst)
{
    const struct {
        const char* typed;
        std::vector<std::string> nearest;
    } cases[] = {
        { "KV16A8", { "KV16A08" } }, // one character left out
        { "kv96c02", { "KV96C20" } }, // two swapped, in another case
        { "TQ41A3001", { "TQ41A30011R", "TQ41A30012R" } }, // the beginning of two
        { "TQ41A30013R", { "TQ41A30011R", "TQ41A30012R" } }, // one character off each
        { "ZZZZZZZZ", {} }, // like nothing in the catalogue
    };
    for (const auto& c : cases)
        EXPECT_EQ(NearestChipNames(kCatalog, c.typed), c.nearest) << c.typed;
    EXPECT_EQ(NearestChipNames(kCatalog, "KV", 2), (std::vector<std::string> { "KV16A08", "KV192D1" }))
        << "no more than asked for";
}

} // namespace
} // namespace kvw
