// Reading a whole chain, or an index with its records, in one pass.
#include <gtest/gtest.h>

#include "runtime/database.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace rt;
using namespace rt::db;

// The one field stands at place 0, where line_of looks for it.
TaggedRecord item(const std::string& line) { return {{FieldText{"line", line}}}; }

std::string line_of(const Term& t) { return std::get<FieldText>(std::get<TaggedRecord>(t).fields.at(0)).value; }

TEST(DatabaseBulk, ChainAndIndexRecordsInOnePass) {
    zuvo_test::TempDir dir;
    const Selector s = Selector::system;
    create_database(s, dir.str() + "/BULK.DBA");
    IndexHandle h = create_index(s, "Books", 5, 4);
    std::vector<RecordRef> refs;
    for (const char* line : {"c", "a", "b"}) refs.push_back(append_record(s, "Books", item(line)));
    append_record(s, "Toys", item("kite"));
    // The keys run against the order of storing: the chain is c, a, b, while the keys 0, 1, 2 lead
    // to a, b, c. The two passes below therefore cannot give the same answer by chance.
    insert_key(h, "2", refs[0]);
    insert_key(h, "0", refs[1]);
    insert_key(h, "1", refs[2]);
    insert_key(h, "9", RecordRef{refs[2].value + 100});  // no record: left out
    // The record goes but its key "1" stays in the index, so index_records has to leave out this
    // key as well as "9". Of four keys two remain.
    delete_record(s, refs[2]);

    auto chain = chain_records(s, "Books");
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[0].ref, refs[0]);
    EXPECT_EQ(line_of(chain[0].record), "c");
    EXPECT_EQ(line_of(chain[1].record), "a");
    EXPECT_TRUE(chain_records(s, "None").empty());

    auto keyed = index_records(h);
    ASSERT_EQ(keyed.size(), 2u);
    EXPECT_EQ(keyed[0].key, "0");
    EXPECT_EQ(line_of(keyed[0].record), "a");
    EXPECT_EQ(keyed[1].key, "2");
    EXPECT_EQ(keyed[1].ref, refs[0]);
    close_database(s);
}

}  // namespace
