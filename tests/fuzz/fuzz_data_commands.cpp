// Drives the data command families hard: the input picks, byte by byte,
// command shapes from the table below (structures with links, raw memory
// with the address registry, binary data and setb, format and scan, lists
// and dictionaries with links and arrays, the text store and stacks) and
// fills their holes with a few variable names, numbers and texts, so that
// the commands meet each other's variables: a structure unset through a
// link, a dictionary written through upvar, an address taken from a value
// that append changed. Each command is evaluated on its own, so that one
// failure does not end the run.
#include <cstring>
#include <string>

#include "tests/fuzz/fuzz_setup.h"

namespace {

// Holes: V a variable, S a structure, N a number, T a text, K a key,
// C a count (small), L a shape of the same table run inside a procedure
// whose local l is linked to a variable.
const char* const shapes[] = {
    // structures and links to them
    "struct S {x C y C}", "struct S {f0 4}", "struct create S 8 {a 4 b 4}", "struct unset S", "struct unset V",
    "struct clear S", "struct size S", "struct elements S", "struct dump S", "struct copy S V", "new S V",
    "=> S.x T", "=> S.y N", "=>> S.x", "-> S.x", "incr S.x N", "decr S.y", "upvar 0 S V", "upvar S V",
    "append S N", "set S N", "unset S", "clear", "global S", "static V N",
    // raw memory and the registry
    "set V [malloc C]", "free $V", "memset $V T C", "memcpy $V $S C", "ofaddress $V", "ofaddressb V C",
    "addressof V", "strptr V", "int $V", "uchar $V", "short $S", "double N", "sizeof T", "setb V N N",
    "memset $S A C", "ofaddress $S",
    // binary data
    "binary format V T N", "binary scan $V T x y", "binary tohex V", "binary length V", "binary set V N N",
    "binary update V N T", "setb V C N",
    // format and scan
    "format T N T", "format %C.Cs T", "format %-Cd|%x|%c N N N", "printf T N", "scan T T V", "scan $V %d%s x y",
    "scan N %x V", "format %*d C N",
    // lists
    "set V [list T N T]", "lappend V T", "lindex $V N", "lrange $V N N", "lreplace $V N N T", "lset V N T",
    "lremove V N", "lsort $V", "llength $V", "lassign $V x y", "lpush V T", "lpop V", "ltail V", "lpeek V",
    "join $V T", "split T T", "lsearch $V T", "lreverse $V",
    // dictionaries
    "set V [dict create K N K T]", "dict set V K T", "dict get $V K", "dict unset V K", "dict keys $V",
    "dict exists $V K", "dict append V K T", "dict incr V K", "dict lappend V K T", "dict size $V",
    "dict for {k v} $V {append x $k}", "set V {}", "dict set V K K N",
    // arrays and traces of names
    "set V(K) T", "array set V {K N}", "array get V", "array unset V", "unset V",
    "upvar 0 V V", "upvar V", "upvar V V",
    // the text store and stacks
    "store add V T", "store peek V", "store length V", "store exists V", "store clear V", "store get V N",
    "stack create V C", "stack push V T T", "stack pop V", "stack peek V", "stack count V", "stack list V",
    "stack clear V", "stack unset V",
    // help words among too few words
    "eq /?", "lset V /?", "scan --help", "try x /?",
    // the same shapes through a link inside a procedure
    "undef f -nocomplain; proc f {} {upvar 1 V l; L}; f", "undef g -nocomplain; proc g {} {global V; L}; g",
};
constexpr size_t shape_count = sizeof shapes / sizeof shapes[0];

const char* const names[] = {"a", "b", "s", "pt", "d"};
const char* const structs[] = {"s", "pt", "q", "a"};
const char* const texts[] = {"",     "x",   "a b",  "{",     "}",      "%d",  "%s%s", "%n", "0x41", "-1",
                             "%99999999d",  "A",   "ab\\0c", "{a b} c", "\"", "$a", "[set a]", "%c",
                             "H*", "a2i", "%x%x%x"};
const char* const numbers[] = {"0", "1", "-1", "2", "3", "4", "7", "8", "16", "255", "2147483647", "-2147483648",
                               "4294967296", "9223372036854775807", "1e308", "-0", "0x10", "1.5"};
const char* const keys[] = {"k", "q", "x", "{}", "a b"};

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    uint8_t next() { return at < size ? data[at++] : 0; }
    template <size_t N>
    const char* pick(const char* const (&list)[N]) { return list[next() % N]; }
};

// One command from a shape, its holes filled from the input. depth keeps a
// shape run inside a procedure from holding another.
std::string fill(Reader& r, const char* shape, int depth) {
    std::string out;
    for (const char* p = shape; *p; ++p) {
        switch (*p) {
        case 'V': out += r.pick(names); break;
        case 'S': out += r.pick(structs); break;
        case 'N': out += r.pick(numbers); break;
        case 'T': out += std::string("{") + r.pick(texts) + "}"; break;
        case 'K': out += std::string("{") + r.pick(keys) + "}"; break;
        case 'C': out += std::to_string(r.next() % 24); break;
        case 'L': {
            const char* inner = shapes[r.next() % shape_count];
            if (depth > 0 || std::strncmp(inner, "undef", 5) == 0) inner = "set l T";
            std::string body = fill(r, inner, depth + 1);
            // Inside the procedure the linked name stands for the variable.
            for (const char* name : names) {
                const std::string word = std::string(" ") + name + " ";
                for (size_t at = body.find(word); at != std::string::npos; at = body.find(word, at + 3))
                    body.replace(at, word.size(), " l ");
            }
            out += body;
            break;
        }
        default: out += *p;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start_once();
    fuzz::Session session;
    Reader r{data, size};
    for (int commands = 0; r.more() && commands < 64; ++commands) {
        const std::string line = fill(r, shapes[r.next() % shape_count], 0);
        yarelEval(&session.interp, line.c_str(), 0);
    }
    return 0;
}
