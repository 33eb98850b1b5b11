// The external database: database files of chains of records and B+ tree
// indexes, one SQLite file each.
//
// A database file is opened under a selector. It holds
//  - chains: named sequences of records (typed terms, see terms.h). A record
//    is appended at the end of its chain and gets a reference that stays
//    valid until the record is deleted; replacing it keeps the reference and
//    its place. A chain exists from its first record to the deletion of its
//    last one. Chain names come in ascending order of their bytes.
//  - indexes: named B+ trees with a key length and a node order, holding
//    (key, reference) pairs. Keys are byte strings compared as unsigned
//    bytes; a longer key is cut to the key length; equal keys are allowed and
//    kept in ascending reference order. Each open index has a handle with a
//    current position for the first/next walk.
//
// Names of chains and indexes and all keys are byte strings (CP437) and are
// bound as SQL parameters, never put into SQL text.
//
// Operations that fail in the ordinary way give a bool or an optional (a key
// search that finds nothing, the end of a walk, a missing chain). Errors are
// raised as rt::RtError with these numbers:
//   1302 the selector is in use          1303 not a database file of ours,
//   1304 the selector has no open file        or a record that does not decode
//   1305 the index handle is not open    1317 the file is marked invalid
//   1320 an index of that name exists    1321 no index of that name
//   1322 no record at that reference     1327 commit of a transaction that
//   1330 another program's content in a       was rolled back
//        file kept (Access::keep_copy)
// and the DOS numbers of files.h for file errors (7002, 7003, 7005, 7021,
// 7032, 7033; 1112 for a full disk).
//
// A file that another program has locked (an SQLite shell inside a
// transaction, a backup tool reading it) is waited for about two seconds by
// every operation that needs it; then the operation raises 7032.
//
// "Marked invalid": the file was found damaged (SQLite reports corruption,
// or a write could not be undone). open_database then raises 1317;
// open_invalid_database opens it all the same, and copy_database writes
// what can still be read into a fresh, valid file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/terms.h"

namespace rt::db {

constexpr int kErrAlreadyOpen = 1302;
constexpr int kErrNotOurs = 1303;
constexpr int kErrNotOpen = 1304;
constexpr int kErrBadHandle = 1305;
constexpr int kErrMarkedInvalid = 1317;
constexpr int kErrIndexExists = 1320;
constexpr int kErrNoSuchIndex = 1321;
constexpr int kErrNoSuchRecord = 1322;
constexpr int kErrNotInTransaction = 1327;
constexpr int kErrReplaced = 1330;

// Tells open database files apart.
enum class Selector : std::uint8_t { hyperhelp = 1, system = 2, master = 3, quantity = 4 };

// A stored record's reference (opaque).
struct RecordRef {
    std::uint32_t value = 0;
    auto operator<=>(const RecordRef&) const = default;
};

// An open index; meaningless once it or its database is closed.
struct IndexHandle {
    std::uint16_t value = 0;
    auto operator<=>(const IndexHandle&) const = default;
};

// --- Database files (names are DOS names, see files.h) ---

// How a program has a database file (create_database, open_database).
struct Access {
    // Held for this program alone (as by hold_database) before a byte of the
    // file is read or written: 7033 when another program holds it.
    bool hold = false;
    // A file found damaged is marked invalid in the file. When false it is
    // refused (1317) all the same, and its bytes stay as they are.
    bool mark_damage = true;
    // Held, and kept as this program last stored or read it (see
    // content_kept): a copy of its content in memory follows every store,
    // and the file carries a mark of this run from its first store on.
    bool keep_copy = false;
    // The whole file is checked (SQLite's quick check) before it is used.
    // When false, damage is met where a page is read, and reported there.
    bool check_whole = true;
};

// An index that a new database file holds from the start.
struct NewIndex {
    std::string_view name;
    int key_length;
    int node_order;
};

// Creates a new database file under the selector, empty but for the empty
// indexes given (opened with open_index), replacing a file of that name:
// the file is whole and held before it takes the name (see held_files.h),
// so a kill or a power cut leaves no file without its indexes, and a second
// program that creates it at the same instant never removes it. 1302 when
// the selector is in use, 7033 when another program holds the file it
// would replace or makes one of the name at the same instant; 1305 and 1320
// as for create_index.
void create_database(Selector sel, std::string_view file, Access access = {}, std::span<const NewIndex> indexes = {});
// Opens a database file. 1302 selector in use, 1303 not ours, 1317 marked
// invalid (or, without marks, damaged), 7002 no such file, 7033 held by
// another program.
void open_database(Selector sel, std::string_view file, Access access = {});
// Makes the open database file empty, as a new one, in place and in one
// step (killed half way, the file is as before); it stays open and held,
// and a file found damaged while open becomes valid again. Index handles of
// the file are closed.
void empty_database(Selector sel);
// Opens a database file although it is marked invalid, to salvage it.
void open_invalid_database(Selector sel, std::string_view file, Access access = {});
// Closes the selector's file and its indexes; nothing when it is not open.
void close_database(Selector sel);
bool database_open(Selector sel);
// Whether a Transaction scope of the selector's open file is under way.
bool transaction_open(Selector sel);
// Writes every chain, record and index of the open database that can be read
// into a new, valid file (a file of that name is replaced; 7033 when another
// program holds it). No program writes to the source meanwhile: 7032 when
// another one keeps it locked past the wait. The copy is held from its
// first byte until it is whole; one that fails is removed while still
// held (a file that has taken its name meanwhile stays).
// With keep_as, the copy stays open and held under that selector (1302
// when it is in use).
void copy_database(Selector sel, std::string_view target_file, std::optional<Selector> keep_as = std::nullopt);
// Closes the selector's file after giving it the name `file` in one step (a
// rename over a file of that name, whose journal goes too), while it is
// still held; the folder is synced once it has the name. 7032 when that
// file is open here, 7033 when another program holds it, 1327 inside a
// transaction: the file then keeps its name and stays open.
// With in_place_of, the file of that name may be the one that selector has
// open and holds: it keeps its hold until it has lost the name, so that no
// other program has the name in between, and is closed after the rename.
void close_database_as(Selector sel, std::string_view file, std::optional<Selector> in_place_of = std::nullopt);
// Closes the selector's file and deletes it while it is still held; a name
// that another file has taken meanwhile is left alone.
void discard_database(Selector sel);
// How the name that the selector's file was opened under stands, told by
// one look at the name (the file is not read): it still names the file, it
// names nothing (the file or its folder was removed), or another file. A
// kept file whose content another program replaced (content_kept) counts
// as another file under the name.
enum class NameState { kept, gone, taken };
NameState name_state(Selector sel);
// For a file opened or created with keep_copy: whether it still holds what
// this program last stored or read there, told by its header (SQLite's,
// with our application id, and the change counter and the page counts as
// the last commit or read left them) and by the mark of the run that
// stored last, read from the file itself, not from a cache. When it does
// not (another order copied onto it, junk, an older copy of it), the file
// is not touched again: the selector reads the copy in memory from then
// on, every write raises 1330, and name_state gives taken. 7032 when
// another program keeps the file locked past the wait; true for a file
// without a copy.
bool content_kept(Selector sel);
// After the held file lost its name (NameState::gone): a copy of the file,
// held from its first byte and named only when whole, takes the name and
// becomes the selector's file, so that a kill leaves the name free or the
// whole copy. The file's index handles stay valid. 7033 when another file
// has taken the name meanwhile (the selector keeps its file), 1327 inside a
// transaction, 7005 for a file that is not held.
void restore_name(Selector sel);
// What of the open file this program may not write: the file itself (its
// permissions), and the folder in which its journal is made (its
// permissions, or a file system mounted read only). Other errors raise.
struct Unwritable {
    bool file = false;
    bool folder = false;
    bool any() const { return file || folder; }
};
Unwritable unwritable(Selector sel);
// Removes a journal beside the held file that SQLite did not take for one
// to play back (a kill can leave one whose header was never written); while
// another program writes the file, nothing.
void remove_stale_journal(Selector sel);
// Copies a database file byte for byte, read while no program writes to it
// (under its shared lock: 7032 when another program keeps it locked past
// the wait). The target is created or replaced whole, with the journal of a
// replaced file; 7033 when another program holds it, 7032 while it is open.
void copy_database_file(std::string_view from, std::string_view to);
// Holds the selector's open file for this program alone until it is closed:
// an operating-system lock (flock) on the file, which another program that
// asks the same is refused. False when another program holds it, or has put
// another file under its name.
bool hold_database(Selector sel);
// Whether another program holds the database file (hold_database); false for
// a file that is missing or that this program has open.
bool held_elsewhere(std::string_view file);
// Deletes a database file, held while its name goes (7002 when missing, 7032
// while it is open, 7033 while another program holds it).
void delete_database(std::string_view file);
// Puts the closed database file `from` in the place of `to` in one step (an
// atomic rename over it, both held; a leftover journal of the replaced file
// goes too), and syncs the folder.
// 7002 when `from` is missing, 7032 while either file is open, 7033 while
// another program holds either.
void replace_database(std::string_view from, std::string_view to);

// --- Chains and records ---

RecordRef append_record(Selector sel, std::string_view chain, const Term& record);
// The first record of a chain in stored order, and the one after `after`;
// nothing at the end or for a chain that does not exist.
std::optional<RecordRef> first_record(Selector sel, std::string_view chain);
std::optional<RecordRef> next_record(Selector sel, std::string_view chain, RecordRef after);
// Every chain name in ascending order of their bytes.
std::vector<std::string> chain_names(Selector sel);

// Every record of a chain with its reference, in stored order, read in one
// pass (1303 for a record that does not decode).
struct StoredRecord {
    RecordRef ref;
    Term record;
};
std::vector<StoredRecord> chain_records(Selector sel, std::string_view chain);
// The same one pass without decoding: each record's reference and stored
// bytes (record_codec.h) to `each`; the bytes last until it returns.
void each_chain_record(Selector sel, std::string_view chain,
                       const std::function<void(RecordRef ref, std::string_view bytes)>& each);

// 1322 when no record has the reference; 1303 when it does not decode.
Term fetch_record(Selector sel, RecordRef ref);
// The record as one kind of term; 1303 when it is of another kind.
template <class T>
T fetch_as(Selector sel, RecordRef ref);
// Puts a record in the place of another, keeping its reference (1322).
void replace_record(Selector sel, RecordRef ref, const Term& record);
// Deletes a record (1322); its chain goes with its last record. Keys that
// refer to it are the caller's to delete.
void delete_record(Selector sel, RecordRef ref);
// Deletes a chain with all its records; false when there is no such chain.
bool delete_chain(Selector sel, std::string_view chain);

// --- B+ tree indexes ---

struct KeyEntry {
    std::string key;
    RecordRef ref;
    bool operator==(const KeyEntry&) const = default;
};

// Creates an empty index (1320 when the name exists); key length 1 to 255.
IndexHandle create_index(Selector sel, std::string_view name, int key_length, int node_order);
// Opens an index (1321 when there is none of that name).
IndexHandle open_index(Selector sel, std::string_view name);
// Closes a handle; nothing when it is not open.
void close_index(IndexHandle h);
// Deletes an index and its keys (1321); its open handles are closed.
void delete_index(Selector sel, std::string_view name);
// Every index in ascending order of their names, with its number of keys
// and the number of records of the chain of the same name (0 for none),
// counted in one statement without reading a record.
struct IndexSize {
    std::string name;
    long keys = 0;
    long records = 0;
};
std::vector<IndexSize> index_sizes(Selector sel);

int key_length(IndexHandle h);
// Inserts a key (cut to the key length) with a reference.
void insert_key(IndexHandle h, std::string_view key, RecordRef ref);
// Deletes the pair (key, ref); false when the index does not hold it.
bool delete_key(IndexHandle h, std::string_view key, RecordRef ref);
// The reference of the first pair whose key equals `key` (cut to the key
// length); nothing when there is none. Found, it becomes the current position.
std::optional<RecordRef> find_key(IndexHandle h, std::string_view key);
// Moves to the first pair in key order / to the next one after the current
// position; nothing (and the position unchanged) when there is none.
std::optional<KeyEntry> first_key(IndexHandle h);
std::optional<KeyEntry> next_key(IndexHandle h);
// The pair at the current position; nothing before a first_key or find_key,
// or when that pair has been deleted since.
std::optional<KeyEntry> current_key(IndexHandle h);
long key_count(IndexHandle h);
// Every key of an index with its record, in key order, read in one pass;
// a key whose record is gone is left out.
struct KeyedRecord {
    std::string key;
    RecordRef ref;
    Term record;
};
std::vector<KeyedRecord> index_records(IndexHandle h);
// The same for the keys that `wanted` takes: the others' records are
// neither decoded nor kept.
std::vector<KeyedRecord> index_records(IndexHandle h, const std::function<bool(std::string_view key)>& wanted);
// The same one pass without decoding: each key with its record's reference
// and stored bytes to `each`; key and bytes last until it returns.
void each_index_record(IndexHandle h,
                       const std::function<void(std::string_view key, RecordRef ref, std::string_view bytes)>& each);

// --- Transactions ---

// Wraps an operation of several steps: everything done under the scope is
// written to the file at commit() of the outermost scope, or not at all.
// A scope that ends without commit() (an error passed through it, or a step
// failed) rolls the whole transaction back, outer scopes included; a later
// commit() of an outer scope then raises 1327. Nested scopes join the outer
// one; their commit() only marks them done.
class Transaction {
public:
    explicit Transaction(Selector sel);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Selector sel_;
    std::uint64_t generation_;
    bool done_ = false;
};

// Reads the selector's file in several statements as one state of it,
// without writing: a read transaction, whose shared lock keeps other
// programs from writing the file meanwhile and stops no other reader.
// 7032 when another program keeps the file locked past the wait. Inside a
// Transaction scope of the file it does nothing.
class Reading {
public:
    explicit Reading(Selector sel);
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

private:
    Selector sel_;
    std::uint64_t generation_ = 0;
    bool open_ = false;
};

// Tests only: called before every statement on a database file, before
// the COMMIT of an outermost transaction and after it ("statement",
// "commit", "committed"; empty_database: "commit", "committed"), before a
// connection is made ("connecting"), between the records and the indexes
// of copy_database ("records copied"), at the steps of a new file
// (held_files.h: "new file held", "replacement written", "replacement
// named", "old file held", "file named") and while the terminal makes the
// sequence that puts it back ("restore sequence", after each piece), so
// that a test can stop or end the process there.
void set_step_hook(std::function<void(std::string_view step)> hook);

namespace detail {
[[noreturn]] void wrong_kind();
}

template <class T>
T fetch_as(Selector sel, RecordRef ref) {
    Term t = fetch_record(sel, ref);
    if (T* p = std::get_if<T>(&t)) return std::move(*p);
    detail::wrong_kind();
}

}  // namespace rt::db
