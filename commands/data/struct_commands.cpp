/*
 * Lays named fixed-length members over one zeroed heap block and offers commands to create, read,
 * write, copy, clear and remove such structures. The struct command goes through a subcommand
 * table; its creating forms parse a field list in structCreate, while new derives the list from an
 * existing structure, and both end in create_structure. State lives in interpreter variables:
 * addresses are kept as decimal text in val and turned back into pointers on use. Member reads
 * through ->, =>> and resolveStructMember share member_by_short_name and member_text. Before these
 * reads, and before member writes, copies and clears, yarelFindMemory must accept the whole byte
 * range.
 */
#include "commands/data/struct_commands.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/data/binary_commands.h"
#include "commands/data/memory_commands.h"
#include "commands/data/memory_registry.h"
#include "interp/command_kit.h"
#include "interp/command_util.h"
#include "interp/commands/debugging.h"
#include "interp/commands/define_remove.h"
#include "interp/eval.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/options.h"
#include "interp/variables.h"
#include "support/heap_strings.h"
#include "support/stack.h"
#include "support/strings.h"

namespace {

// Longest field name kept, in bytes. A longer name is cut to this length rather than refused, so
// two names with the same first 256 bytes collide, and create_structure then rejects the second as
// an existing member.
constexpr size_t kMaxFieldName = 256;

// The inverse of address_text: reads the decimal text of val back into a number. A null text is
// parsed as an empty one, so callers may pass val unchecked.
uint64_t address_of(const char* text) { return static_cast<uint64_t>(kit::read_atoi64(text ? text : "")); }

// The largest 64-bit value has 20 decimal digits, so with the closing NUL it fits the 24-byte
// buffer.
std::string address_text(const void* p) {
    char buf[24];
    kit::uint_to_text(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)), buf);
    return buf;
}

// A structure variable with an address, a size and a member list.
bool is_structure(const yarelVar* v) {
    // The list test matters as much as the address: a variable can have the struct type and still
    // have no members to walk, and the member commands depend on the list.
    return v && v->type == YAREL_VAR_STRUCT && v->val && address_of(v->val) != 0 && v->size > 0 && v->list;
}

// The structure variable of that name: in the current frame, else (for a
// name without "::") in the root frame, where a structure made as ::name
// lives while the member's own name carries no prefix.
yarelVar* find_structure(yarelInterp* interp, const std::string& name) {
    yarelVar* v = yarelGetVar(interp, name.c_str(), -1);
    if (!v && !kit::has_global_prefix(name.c_str())) v = yarelGetVar(interp, ("::" + name).c_str(), -1);
    return v;
}

// The member variables of a structure, in field order.
std::vector<yarelVar*> members_of(const yarelVar* s) {
    std::vector<yarelVar*> out;
    if (!s || !s->list) return out;
    // The low six bits of key_tag give the kind of entry, so the mask 63 drops the bits above
    // them. Just word entries with a non-null key are cast to yarelVar; casting an entry of
    // another kind would yield a wild pointer.
    for (KeyListNode* n = s->list->head; n; n = n->next)
        if ((n->key_tag & 63) == KEYLIST_TAG_WORD && n->key) out.push_back(reinterpret_cast<yarelVar*>(n->key));
    return out;
}

// A name after its last ':' and then after its last '.'.
const char* short_name(const char* name) {
    // For "::box.pos.x" the colon step leaves "box.pos.x" and the dot step leaves "x". A null name
    // gives an empty text.
    const char* p = name ? name : "";
    if (const char* colon = strrchr(p, ':')) p = colon + 1;
    if (const char* dot = strrchr(p, '.')) p = dot + 1;
    return p;
}

// A name after its first '.' (the whole name without one).
const char* after_first_dot(const char* name) {
    // For "box.pos.x" this gives "pos.x", where short_name gives "x". The two differ as soon as a
    // field name itself has a dot, so they can't be exchanged.
    const char* dot = strchr(name ? name : "", '.');
    return dot ? dot + 1 : (name ? name : "");
}

// The member named as `->` names it, with a non-zero address.
yarelVar* member_by_short_name(const yarelVar* s, const char* part) {
    // The first match in field order wins. With fields a.x and b.x both shortened to "x", the name
    // x reaches a.x unless its address is zero.
    for (yarelVar* m : members_of(s))
        if (strcmp(short_name(m->name), part) == 0 && address_of(m->val) != 0) return m;
    return nullptr;
}

// The bytes of a member up to the first NUL or its length; false when its
// range is not live memory.
bool member_text(yarelInterp* interp, const yarelVar* m, std::string* out) {
    // A size of zero or less is treated as length 0 so that a negative size can't turn into a huge
    // unsigned one.
    const uint64_t address = address_of(m->val);
    const size_t length = m->size > 0 ? static_cast<size_t>(m->size) : 0;
    // The whole declared length is checked before the first byte is read, because the scan below
    // may run to the end of the member.
    if (!yarelFindMemory(interp, address, length, MemoryAccess::read)) return false;
    const char* bytes = reinterpret_cast<const char*>(static_cast<uintptr_t>(address));
    // A member filled to its last byte has no NUL, so the scan is bounded: a 4-byte member holding
    // "abcd" gives those four characters and doesn't run on into its neighbour, while "ab"
    // followed by zeros gives "ab".
    out->assign(bytes, strnlen(bytes, length));
    return true;
}

// Removes a structure through the unset handler, quietly.
void remove_structure(yarelInterp* interp, const char* name) {
    command_util::run_handler(interp, yarelCommandUnset, {"unset", name, "-nocomplain"});
}

// Builds the structure name: a zeroed block of size bytes and one member
// variable for each field string ("name length"); with an init text, its
// first bytes go into every member. The block's address, or 0.
uint64_t create_structure(yarelInterp* interp, const char* name, int32_t size, const std::vector<std::string>& fields,
                          const char* init) {
    // Expects fields already checked and written as "name length", with size at least their sum.
    // Each error path undoes what was built so far, so a failed call isn't meant to leave a
    // half-made structure behind.
    if (size <= 0 || fields.empty()) return 0;
    unsigned char* block = static_cast<unsigned char*>(calloc(static_cast<size_t>(size), 1));
    if (!block) return 0;
    // The variable is set first as plain text holding the address. Until the block is attached to
    // it below, this function still owns the block and each early return has to free it.
    if (set_var(interp, name, address_text(block).c_str(), -1) != 0) {
        free(block);
        kit::set_result(interp, "0");
        kit::command_error(interp, "struct: Failed to create root struct var '%s'", name);
        return 0;
    }
    yarelVar* s = yarelGetVar(interp, name, -1);
    if (!s) {
        free(block);
        return 0;
    }
    s->type = YAREL_VAR_STRUCT;
    // From here on the block belongs to the variable. Later error paths therefore go through
    // remove_structure and don't call free, which would release the block behind the variable's
    // back.
    yarelSetStructBlock(s, block);
    s->size = size;
    s->list = new KeyList();
    yarelRecordStructBlock(block, static_cast<size_t>(size));
    const size_t init_len = init ? strlen(init) : 0;

    // Offset of the next member, which is also the sum of the lengths placed so far. Fields "id 4"
    // and "name 8" land at offsets 0 and 4 and leave it at 12. It never exceeds size, so size -
    // offset can't go negative, and comparing against that difference avoids overflow in offset +
    // length.
    int32_t offset = 0;
    for (const std::string& field : fields) {
        const size_t gap = field.find_first_of(" \t");
        if (gap == std::string::npos) continue;
        const std::string field_name = field.substr(0, gap);
        const int32_t length = kit::read_atol(field.c_str() + gap + 1);
        const std::string member_name = std::string(name) + "." + field_name;
        // Catches a repeated field name as well as an unrelated variable that already has the name
        // structure.member. Without this test, set_var below would overwrite that variable's value
        // with an address.
        if (yarelGetVar(interp, member_name.c_str(), -1)) {
            kit::command_error(interp, "struct create: Member variable '%s' already exists", field.c_str());
            remove_structure(interp, name);
            return 0;
        }
        unsigned char* at = block + offset;
        // The callers sum the lengths into the size; a field that would not
        // fit is refused rather than placed outside the block.
        if (length <= 0 || length > size - offset ||
            set_var(interp, member_name.c_str(), address_text(at).c_str(), -1) != 0) {
            kit::command_error(interp, "struct: Failed to create member variable '%s->%s'", name, field.c_str());
            remove_structure(interp, name);
            return 0;
        }
        // The variable is fetched again because set_var returns just a status, and the size, type
        // and list entry need the record itself.
        yarelVar* m = yarelGetVar(interp, member_name.c_str(), -1);
        if (!m) {
            remove_structure(interp, name);
            return 0;
        }
        m->size = length;
        m->is_pointer = 1;
        m->type = YAREL_VAR_FIELD;
        // The list holds a pointer to the variable record, not its name, and members_of casts it
        // straight back. The entry must not outlive the variable.
        s->list->add_pointer(m);
        // Each member starts again at the beginning of the init text. With "abcdef" a 4-byte
        // member gets "abcd" and an 8-byte one gets "abcdef" and two zero bytes left from calloc.
        if (init_len) memcpy(at, init, init_len < static_cast<size_t>(length) ? init_len : static_cast<size_t>(length));
        offset += length;
    }
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(block));
}

// ---- Field lists ----

std::vector<std::string> blank_separated(const std::string& line) {
    // Splits at blanks and tabs alone. A run of them counts as one gap, and leading or trailing
    // ones add no empty word.
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (j > i) words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

std::string trim_blanks(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// The definitions of a field list: each line one definition, or several
// name-length pairs when it has more than two words and an even count.
std::vector<std::string> field_definitions(const char* fields) {
    // The line "id 4 name 8" has four words and becomes "id 4" and "name 8". A line of two words,
    // or of an odd count, is passed on whole for structCreate to judge. Thus a blank line handed
    // back by the split becomes an empty definition, which structCreate refuses because it has no
    // length.
    std::vector<std::string> defs;
    char** lines = nullptr;
    int count = yarelSplitLines(fields, &lines);
    for (int i = 0; i < count; ++i) {
        const std::string line = lines[i] ? lines[i] : "";
        std::vector<std::string> words = blank_separated(line);
        if (words.size() > 2 && words.size() % 2 == 0) {
            for (size_t k = 0; k < words.size(); k += 2) defs.push_back(words[k] + " " + words[k + 1]);
        } else {
            defs.push_back(line);
        }
    }
    // The definitions are string copies, so the split lines can be released here. A negative count
    // is passed as 0.
    argv_free(&lines, count > 0 ? count : 0);
    return defs;
}

// The text is shown just when opt_verbose is set; otherwise the caller gets the bare error status
// and this function leaves the result untouched.
int verbose_failure(yarelInterp* interp, const std::string& text) {
    if (opt_verbose) return kit::command_error(interp, "%s", text.c_str());
    return YAREL_ERROR;
}

// struct create name ?size? fields ?-init text?, or struct name ?size?
// fields ?-init text? (create_form false).
int structCreate(yarelInterp* interp, int argc, char** argv, bool create_form) {
    // A copy of the word pointers, so that taking out -init leaves argv intact for the arity
    // message. The texts themselves still belong to the caller.
    std::vector<const char*> words(argv, argv + argc);
    const char* init = nullptr;
    // The search starts at word 3, so words 0 to 2 survive the removal and the last word can't be
    // the structure's name. It stops one short of the end: a final -init without a text after it
    // stays an ordinary word.
    for (size_t i = 3; i + 1 < words.size(); ++i)
        if (strcmp(words[i], "-init") == 0) {
            init = words[i + 1];
            words.erase(words.begin() + static_cast<long>(i), words.begin() + static_cast<long>(i) + 2);
            break;
        }
    const size_t n = words.size();
    if (create_form && n < 4) return yarelArityError(interp, argc, argv);
    const char* name = words[create_form ? 2 : 1];
    if (yarelGetVar(interp, name, -1))
        return verbose_failure(interp, std::string("struct: Variable '") + name + "' already exists");
    // Whether a size was given is told by the word count alone, once -init is gone. "struct create
    // box 16 {id 4}" has five words, so the size is the last but one; the short form has one word
    // less.
    const bool sized = create_form ? n == 5 : n == 4;
    const int32_t requested = sized ? kit::read_atol(words[n - 2]) : 0;

    std::vector<std::string> defs = field_definitions(words[n - 1]);
    if (defs.empty()) return kit::command_error(interp, "struct: Failed to parse struct field(s)");
    std::vector<std::string> fields;
    // Summed in 64 bits because several 32-bit lengths together can pass INT32_MAX; the range is
    // tested before the cast to int32_t further down.
    int64_t sum = 0;
    for (const std::string& def : defs) {
        if (def.find_first_of("{}\"") != std::string::npos)
            return kit::command_error(interp, "struct create '%s': field '%s' contains illegal {, } or \"", name,
                                      def.c_str());
        const std::string t = trim_blanks(def);
        const size_t gap = t.find_first_of(" \t");
        if (gap == std::string::npos)
            return kit::command_error(interp, "struct create '%s': field '%s' missing arg", name, def.c_str());
        const std::string field_name = trim_blanks(t.substr(0, gap)).substr(0, kMaxFieldName);
        const int32_t length = kit::read_atol(t.c_str() + gap + 1);
        if (field_name.empty() || length <= 0)
            return kit::command_error(interp, "struct create: Syntax error in struct '%s' field => '%s'", name,
                                      def.c_str());
        sum += length;
        // Rebuilt as name, one blank and the parsed number, the form create_structure splits
        // again. Anything that followed the number is dropped.
        fields.push_back(field_name + " " + kit::int_text(length));
    }
    // A requested size of zero or less counts as none given. With fields of 4 and 8 bytes the sum
    // is 12: a request for 10 fails here, and one for 16 gives a 16-byte block whose last four
    // bytes belong to no member.
    if (requested > 0 && requested < sum)
        return verbose_failure(interp, "Combined struct fields '" + kit::int_text(sum) + "' exceed struct size '" +
                                           kit::int_text(requested) + "'");
    const int64_t size = requested > sum ? requested : sum;
    if (size <= 0 || size > INT32_MAX)
        return verbose_failure(interp,
                               std::string("struct create '") + name + "': Invalid struct size '" + kit::int_text(size) + "'");
    const uint64_t address = create_structure(interp, name, static_cast<int32_t>(size), fields, init);
    if (!address) {
        kit::set_result(interp, "0");
        return YAREL_ERROR;
    }
    kit::set_result_uint(interp, address);
    return YAREL_OK;
}

// ---- struct subcommands ----

int structUnsetOne(yarelInterp* interp, const char* name, bool complain, bool allow_const) {
    // A constant is kept unless allow_const is set; complain decides whether that counts as an
    // error or passes as success. A name with no variable still goes on to yarelUnsetStruct, which
    // decides the status.
    yarelVar* v = yarelGetVar(interp, name, -1);
    if (v && v->is_constant && !allow_const) return complain ? YAREL_ERROR : YAREL_OK;
    return yarelUnsetStruct(interp, name, complain ? 1 : 0);
}

int structUnset(yarelInterp* interp, int argc, char** argv) {
    const bool complain = !kit::has_word(argc, argv, 3, "-nocomplain");
    const bool allow_const = kit::has_word(argc, argv, 3, "-const");
    const bool nocase = kit::has_word(argc, argv, 3, "-nocase");
    const bool glob = kit::has_word(argc, argv, 3, "-glob");
    int status = YAREL_OK;
    for (int i = 2; i < argc; ++i) {
        const char* name = argv[i];
        if (!glob) {
            status = structUnsetOne(interp, name, complain, allow_const);
            if (status != YAREL_OK && complain)
                return kit::command_error(interp, "%s %s: Error unsetting '%s'", argv[0], argv[1], name);
            continue;
        }
        const char* pattern = name;
        yarelCallFrame* frame = kit::scope_of(interp, name, &pattern);
        // Names first: removing a structure takes its members out of the
        // frame's list.
        std::vector<std::string> matches;
        for (yarelVar* v = frame ? frame->vars : nullptr; v; v = v->next)
            if (v->type == YAREL_VAR_STRUCT && v->name && wildcard_match(v->name, pattern, nocase ? 1 : 0))
                matches.emplace_back(v->name);
        status = YAREL_OK;
        for (const std::string& match : matches) {
            // Looked up again by name instead of keeping pointers from the scan, since removing an
            // earlier match may have taken this variable away too. One that is gone is skipped.
            yarelVar* v = yarelFindVarInFrame(frame, match.c_str());
            if (!v) continue;
            if (v->is_constant && !allow_const) {
                if (!complain) return YAREL_OK;
                kit::set_result(interp, "0");
                return kit::command_error(interp, "%s %s: Can't unset const '%s' (use -const)", argv[0], name,
                                          match.c_str());
            }
            status = yarelUnsetStructVar(interp, frame, v, complain ? 1 : 0);
            if (status != YAREL_OK && complain)
                return kit::command_error(interp, "%s %s: Error unsetting '%s'", argv[0], argv[1], match.c_str());
        }
    }
    return status;
}

// The type isn't tested, so the name of a member works as well: for a structure box with the field
// "id 4", asking for box.id gives 4.
int structSize(yarelInterp* interp, int, char** argv) {
    yarelVar* v = yarelGetVar(interp, argv[2], -1);
    if (!v) return kit::command_error(interp, "%s: '%s' not found", "struct size", argv[2]);
    kit::set_result_uint(interp, static_cast<uint32_t>(v->size));
    return YAREL_OK;
}

// Lists the members in field order, by name when no mode is given. With -value each entry is the
// member's val, which is its address in decimal and not its bytes. A blank follows each entry, the
// last included, and a structure without members gives an error status with no message.
int structElements(yarelInterp* interp, int argc, char** argv) {
    yarelVar* s = yarelGetVar(interp, argv[2], -1);
    if (!s || s->type != YAREL_VAR_STRUCT || address_of(s->val) == 0)
        return kit::command_error(interp, "%s: Struct '%s' not found or not a struct", argv[1], argv[2]);
    const char* mode = argc > 3 ? argv[3] : "";
    std::vector<yarelVar*> members = members_of(s);
    if (members.empty()) return YAREL_ERROR;
    std::string out;
    for (yarelVar* m : members) {
        if (strcmp(mode, "-value") == 0) out += m->val ? m->val : "";
        else if (strcmp(mode, "-size") == 0) out += kit::int_text(s->size);
        else out += m->name ? m->name : "";
        out += ' ';
    }
    kit::set_result(interp, out);
    return YAREL_OK;
}

// Dropping the first word makes the subcommand name argv[0] of the handler called, which then sees
// the same layout as a command run by itself. The other forwarding subcommands shift the words in
// the same way.
int structOfAddressb(yarelInterp* interp, int argc, char** argv) {
    return yarelCommandOfAddressb(interp, argc - 1, argv + 1, nullptr);
}

int structDump(yarelInterp* interp, int argc, char** argv) {
    return yarelCommandDump(interp, argc - 1, argv + 1, nullptr);
}

// "struct set box.id" has three words and reads the member; with a value after it the same
// subcommand writes.
int structSetSub(yarelInterp* interp, int argc, char** argv) {
    if (argc == 3) return yarelStructItem(interp, argc - 1, argv + 1, nullptr);
    return yarelStructSet(interp, argc - 1, argv + 1, nullptr);
}

int structSetb(yarelInterp* interp, int argc, char** argv) {
    return yarelCommandSetb(interp, argc - 1, argv + 1, nullptr);
}

int structItemSub(yarelInterp* interp, int argc, char** argv) {
    return yarelStructItem(interp, argc - 1, argv + 1, nullptr);
}

int access_refused() {
    yarelReportException("yarelCommandStruct", "Invalid pointer value");
    return YAREL_ERROR;
}

// The target must be a structure variable, while the source may be one of equal size or a plain
// address. The target's size sets the byte count in both cases, and both ranges are checked before
// a byte moves. The result is the number of bytes copied.
int structCopy(yarelInterp* interp, int, char** argv) {
    yarelVar* t = yarelGetVar(interp, argv[2], -1);
    if (!t) return kit::command_error(interp, "struct copy: Target struct '%s' does not exist", argv[2]);
    if (t->type != YAREL_VAR_STRUCT || !t->val || t->size <= 0)
        return kit::command_error(interp, "struct copy: Invalid target struct '%s'", argv[2]);
    const uint64_t target = address_of(t->val);
    const size_t size = static_cast<size_t>(t->size);
    if (!yarelFindMemory(interp, target, size, MemoryAccess::write)) return access_refused();
    uint64_t source = 0;
    if (yarelVar* s = yarelGetVar(interp, argv[3], -1)) {
        if (s->type != YAREL_VAR_STRUCT || !s->val || s->size <= 0)
            return kit::command_error(interp, "struct copy: Invalid source struct '%s'", argv[3]);
        if (s->size != t->size)
            return kit::command_error(interp, "struct copy: Source struct (%i) differs from target (%i)",
                                      static_cast<int>(s->size), static_cast<int>(t->size));
        source = address_of(s->val);
    } else {
        // No variable has this name, so the word is read as a decimal address. There is no source
        // size to compare, which leaves the range check below as the limit.
        source = address_of(argv[3]);
        if (source == 0) return kit::command_error(interp, "struct copy: Invalid source struct '%s'", argv[3]);
    }
    if (!yarelFindMemory(interp, source, size, MemoryAccess::read)) return access_refused();
    // Source and target may overlap when the source is a raw address inside the target's block, so
    // memcpy wouldn't do.
    memmove(reinterpret_cast<void*>(static_cast<uintptr_t>(target)),
            reinterpret_cast<const void*>(static_cast<uintptr_t>(source)), size);
    kit::set_result_int(interp, t->size);
    return YAREL_OK;
}

// Takes a variable with a non-zero address and a size, whatever its type. Naming a member, as in
// "struct clear box.id", zeroes that field alone.
int structClear(yarelInterp* interp, int, char** argv) {
    yarelVar* v = yarelGetVar(interp, argv[2], -1);
    const uint64_t address = v ? address_of(v->val) : 0;
    if (!v || address == 0 || v->size == 0)
        return kit::command_error(interp, "%s: Variable '%s' not found", "struct clear", argv[2]);
    // A negative size is refused before the cast, which would otherwise turn it into a huge length
    // for memset.
    if (v->size < 0 || !yarelFindMemory(interp, address, static_cast<size_t>(v->size), MemoryAccess::write))
        return access_refused();
    memset(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), 0, static_cast<size_t>(v->size));
    return YAREL_OK;
}

int structCreateSub(yarelInterp* interp, int argc, char** argv) { return structCreate(interp, argc, argv, true); }

int structByName(yarelInterp* interp, int argc, char** argv) { return structCreate(interp, argc, argv, false); }

// structByName is handed to the dispatcher beside this table for words not listed here. A
// structure whose name equals a subcommand therefore needs the "struct create" form.
const kit::Subcommand structSubcommands[] = {
    {"unset", structUnset},
    {"size", structSize},
    {"elements", structElements},
    {"ofaddressb", structOfAddressb},
    {"dump", structDump},
    {"set", structSetSub},
    {"setb", structSetb, 4},
    {"item", structItemSub},
    {"copy", structCopy, 4},
    {"clear", structClear},
    {"create", structCreateSub},
};

// ---- new, =>> ----

int yarelCommandNew(yarelInterp* interp, int, char** argv, void*) {
    // Copies the layout of a template structure, not its contents: the new block starts zeroed.
    // The target name must be free, whether the existing variable is constant or not.
    if (yarelVar* existing = yarelGetVar(interp, argv[2], -1)) {
        if (existing->is_constant) return kit::command_error(interp, "%s: Constant '%s' already exists", argv[0], argv[2]);
        return kit::command_error(interp, "%s: Variable '%s' already exists", argv[0], argv[2]);
    }
    yarelVar* t = yarelGetVar(interp, argv[1], -1);
    if (t && t->type == YAREL_VAR_STRUCT && !t->list) return kit::command_error(interp, "%s: %s source struct", argv[0], "Invalid");
    auto not_found = [&]() { return kit::command_error(interp, "%s: Source template '%s' not found", argv[0], argv[1]); };
    if (!is_structure(t)) return not_found();
    const char* bare_template = argv[1];
    if (kit::has_global_prefix(bare_template)) bare_template += 2;
    const std::string prefix = std::string(bare_template) + ".";
    std::vector<std::string> fields;
    int64_t sum = 0;
    for (yarelVar* m : members_of(t)) {
        const char* name = m->name ? m->name : "";
        if (kit::has_global_prefix(name)) name += 2;
        // The full prefix is tried first because a structure's name may have a dot. For the
        // template "a.b" and its member "a.b.id" the prefix "a.b." leaves "id", where cutting at
        // the first dot would leave "b.id".
        name = strncmp(name, prefix.c_str(), prefix.size()) == 0 ? name + prefix.size() : after_first_dot(name);
        sum += m->size;
        fields.push_back(std::string(name) + " " + kit::int_text(m->size));
    }
    // The size is the sum of the member lengths, not the template's own size. A 16-byte template
    // with 12 bytes of fields gives a 12-byte structure.
    if (sum <= 0 || sum > INT32_MAX || !create_structure(interp, argv[2], static_cast<int32_t>(sum), fields, nullptr))
        return not_found();
    return YAREL_OK;
}

// Reads the member named by argv[1] and evaluates its text as a command with the remaining words
// added. If box.cmd holds "list", then "=>> box.cmd a b" evaluates "list {a} {b}". The braces keep
// a word with blanks in one piece. An empty member runs nothing and succeeds with an empty result.
int yarelCommandEqualsGreaterGreater(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    try {
        // The count is fixed at 2 so that the reader sees just the command and the member name.
        // Its result is copied into a string before evaluation, which may replace the
        // interpreter's result.
        int status = yarelStructItem(interp, 2, argv, nullptr);
        if (status != YAREL_OK) return status;
        std::string command = yarelResultText(interp);
        if (command.empty()) {
            kit::set_result(interp, "");
            return YAREL_OK;
        }
        for (int i = 2; i < argc; ++i) {
            command += " {";
            command += argv[i];
            command += "}";
        }
        return yarelEval(interp, command.c_str(), 0);
    } catch (...) {
        yarelReportException("yarelCommandStructDereference", nullptr);
        return YAREL_ERROR;
    }
}

}  // namespace

// The structure is what stands before the first dot and the member what follows the last one.
// "::box.pos.x" looks for the structure "::box" and a member whose short name is "x".
int yarelStructItem(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    if (argc < 2) return yarelArityError(interp, argc, argv);
    try {
        const char* word = argv[1];
        const char* dot = strchr(word, '.');
        if (!dot) return kit::command_error(interp, "struct %s: Member field '%s' is invalid (Requires .)", argv[0], word);
        const std::string structure(word, static_cast<size_t>(dot - word));
        yarelVar* s = find_structure(interp, structure);
        if (!is_structure(s))
            return kit::command_error(interp, "struct item: struct variable '%s' not found", structure.c_str());
        const char* part = word;
        if (const char* q = strstr(part, "::")) {
            // Walks to the last "::", stepping two characters each time to get past the one just
            // found.
            for (const char* r = q; r; r = strstr(r + 2, "::")) q = r;
            part = q + 2;
        }
        if (const char* last = strrchr(part, '.')) part = last + 1;
        yarelVar* m = member_by_short_name(s, part);
        if (!m) return kit::command_error(interp, "struct item: struct member '%s' not found", part);
        std::string text;
        if (!member_text(interp, m, &text)) {
            yarelReportException("yarelCommandStructItem", "dereferencing");
            return YAREL_ERROR;
        }
        kit::set_result(interp, text);
        return YAREL_OK;
    } catch (...) {
        yarelReportException("yarelCommandStructItem", nullptr);
        return YAREL_ERROR;
    }
}

// Overwrites the whole member: the value is cut to fit and the rest is zeroed. The result is the
// member's address. An optional fourth word limits how many bytes of the value are used and must
// be positive.
int yarelStructSet(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    if (argc < 3) return yarelArityError(interp, argc, argv);
    try {
        const char* word = argv[1];
        const char* dot = strchr(word, '.');
        if (!dot) return kit::command_error(interp, "struct %s: Member field '%s' is invalid (Requires .)", argv[0], word);
        int32_t length_word = 0;
        if (argc > 3) {
            length_word = kit::read_atol(argv[3]);
            if (length_word <= 0)
                return kit::command_error(interp, "struct %s: Invalid struct member length '%s'", argv[0], argv[3]);
        }
        const std::string structure(word, static_cast<size_t>(dot - word));
        yarelVar* s = find_structure(interp, structure);
        if (!s) return kit::command_error(interp, "struct put: Struct variable '%s' not found", structure.c_str());
        if (!is_structure(s)) return kit::command_error(interp, "%s %s: Unexpected error", argv[0], word);
        // Everything after the first dot is compared, unlike in yarelStructItem, which uses the
        // last part. For "box.pos.x" the member must be "pos.x" in full.
        const char* member = dot + 1;
        for (yarelVar* m : members_of(s)) {
            if (strcmp(after_first_dot(m->name), member) != 0) continue;
            const uint64_t address = address_of(m->val);
            if (address == 0) return kit::command_error(interp, "struct put: Invalid address");
            if (m->size <= 0) return kit::command_error(interp, "struct put: Field size %i <= 0", static_cast<int>(m->size));
            const size_t size = static_cast<size_t>(m->size);
            // Never more bytes than the value holds: the rest stays zero.
            const size_t value_len = strlen(argv[2]);
            size_t n = length_word > 0 ? static_cast<size_t>(length_word) : value_len;
            if (n > value_len) n = value_len;
            // The smallest of the three lengths wins. Writing "hello" with a length word of 3 into
            // an 8-byte member stores "hel" and five zero bytes.
            if (n > size) n = size;
            // The range check covers the full member and not just n bytes, because memset below
            // writes all of it.
            if (!yarelFindMemory(interp, address, size, MemoryAccess::write)) {
                yarelReportException("yarelCommandStructSet", "Invalid pointer value");
                return YAREL_ERROR;
            }
            unsigned char* at = reinterpret_cast<unsigned char*>(static_cast<uintptr_t>(address));
            // Zeroing comes first so that a shorter value doesn't keep the tail of the old one. A
            // value that fills the member leaves no NUL, which member_text allows for.
            memset(at, 0, size);
            memcpy(at, argv[2], n);
            kit::set_result_int(interp, static_cast<int64_t>(address));
            return YAREL_OK;
        }
        return kit::command_error(interp, "struct put: Struct member '%s' not found", word);
    } catch (...) {
        yarelReportException("yarelCommandStructSet", nullptr);
        return YAREL_ERROR;
    }
}

// structName is used whole, without a cut at a dot, and short_name strips the leading dot from a
// member text such as ".id". A null argument, an unusable structure, an unknown member and a
// refused range all give null, and no command error is set here. The caller owns the returned
// copy.
char* resolveStructMember(yarelInterp* interp, const char* structName, const char* member) {
    YAREL_MARK_POSITION();
    try {
        if (!interp || !structName || !member) return nullptr;
        yarelVar* s = find_structure(interp, structName);
        if (!is_structure(s)) return nullptr;
        yarelVar* m = member_by_short_name(s, short_name(member));
        std::string text;
        if (!m || !member_text(interp, m, &text)) return nullptr;
        return kit::dup_text(text.c_str(), text.size());
    } catch (...) {
        yarelReportException("resolveStructMember", nullptr);
        return nullptr;
    }
}

int yarelCommandStruct(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    // The subcommand handlers read argv[2] without a test of their own, so this minimum of three
    // words has to stay.
    if (argc < 3) return yarelArityError(interp, argc, argv);
    try {
        return kit::dispatch(interp, argc, argv, structSubcommands, structByName);
    } catch (...) {
        yarelReportException("yarelCommandStruct", nullptr);
        return YAREL_ERROR;
    }
}

namespace {

// The words pass through unshifted, so argv[0] is the symbol itself and appears in the error text,
// where struct item passes "item" instead.
int yarelCommandMinusGreater(yarelInterp* interp, int argc, char** argv, void*) {
    return yarelStructItem(interp, argc, argv, nullptr);
}
// The same unshifted hand-over for the writer, which takes the member name from argv[1] and the
// value from argv[2].
int yarelCommandEqualsGreater(yarelInterp* interp, int argc, char** argv, void*) {
    return yarelStructSet(interp, argc, argv, nullptr);
}

}  // namespace

// The handlers of the symbol commands, spelled out: -> MinusGreater,
// => EqualsGreater, =>> EqualsGreaterGreater.
const yarelCommandSpec yarelStructCommands[] = {
    {"->", yarelCommandMinusGreater, 2, -1},
    {"=>", yarelCommandEqualsGreater, 3, -1},
    {"=>>", yarelCommandEqualsGreaterGreater, 2, -1},
    {"new", yarelCommandNew, 3, -1},
    {"struct", yarelCommandStruct, 3, -1},
    {nullptr, nullptr},
};
