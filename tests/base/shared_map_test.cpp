#include <gtest/gtest.h>

#include <string>

#include "base/shared_map.hpp"

namespace {

using Map = base::SharedMap<int, std::string>;

TEST(SharedMap, CopiesShareUntilOneIsWritten) {
    Map a;
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.find(1), a.end());
    a[1] = "one";
    a.emplace(2, "two");

    Map b = a;
    EXPECT_TRUE(b.shares_with(a));
    EXPECT_EQ(&static_cast<const Map&>(b).at(1), &static_cast<const Map&>(a).at(1));

    // Every kind of write leaves the other copy as it was.
    b[1] = "uno";
    EXPECT_FALSE(b.shares_with(a));
    EXPECT_EQ(a.at(1), "one");
    Map c = a;
    c.erase(2);
    EXPECT_TRUE(a.contains(2));
    Map d = a;
    d.at(2) = "dos";
    EXPECT_EQ(a.at(2), "two");
    Map e = a;
    e.clear();
    EXPECT_EQ(a.size(), 2u);
    EXPECT_TRUE(e.empty());

    // A holder that shares with no one any more writes in place.
    const std::string* before = &static_cast<const Map&>(b).at(1);
    b[1] = "eins";
    EXPECT_EQ(&static_cast<const Map&>(b).at(1), before);
}

TEST(SharedMap, EqualityComparesContents) {
    Map a;
    Map b;
    EXPECT_EQ(a, b);
    a[3] = "x";
    EXPECT_NE(a, b);
    b[3] = "x";
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a.shares_with(b));
}

}  // namespace
