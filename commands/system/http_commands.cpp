// `http`: one GET or HEAD request over plain TCP, built by hand, and the
// raw response collected until the announced length is in, the last chunk
// of a chunked body has arrived, or the server closes the connection.
// There are no redirects, proxies, cookies, encryption or reused
// connections.
#include "commands/system/http_commands.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "interp/command_kit.h"
#include "interp/interp_state.h"
#include "interp/variables.h"
#include "platform/sockets.h"
#include "support/digests.h"
#include "support/numbers.h"
#include "support/strings.h"

namespace {

constexpr size_t RECEIVE_BLOCK = 32768;
constexpr size_t HOST_LIMIT = 256;
constexpr int32_t DEFAULT_TIMEOUT_SECS = 30;
// Longest size or trailer line of a chunked body that is accepted.
constexpr size_t CHUNK_LINE_LIMIT = 8192;

// Most bytes of a reply kept (header and body): YAREL_HTTP_MAX_BYTES, else
// 256 MB. A longer reply ends as an incomplete one.
constexpr size_t DEFAULT_REPLY_LIMIT = size_t(256) << 20;

size_t reply_limit() {
    const char* text = std::getenv("YAREL_HTTP_MAX_BYTES");
    if (!text || !*text) return DEFAULT_REPLY_LIMIT;
    char* end = nullptr;
    const unsigned long long n = strtoull(text, &end, 10);
    if (*end || n == 0) return DEFAULT_REPLY_LIMIT;
    return n > SIZE_MAX ? SIZE_MAX : size_t(n);
}

const char USER_AGENT_LINE[] =
    "User-Agent: Mozilla/5.0 (Windows; U; Windows NT 5.1; en-US; rv:1.8.1.22) Gecko/20090605 SeaMonkey/2.0.12\r\n";


// What one call asks for.
struct HttpRequest {
    const char* command = "http";
    std::string host;
    std::string port = "80";
    std::string path = "/";
    const char* var = nullptr;
    const char* user = nullptr;
    const char* password = nullptr;
    bool head = false;
    bool http10 = false;
    bool nocomplain = false;
    int32_t timeout_secs = DEFAULT_TIMEOUT_SECS;
};

// Reports a failure unless -nocomplain; always status 1.
int fail(yarelInterp* interp, const HttpRequest& rq, const std::string& message) {
    if (!rq.nocomplain) yarelReportError(interp, "%s", (message + kit::error_tail(interp)).c_str());
    return YAREL_ERROR;
}

// format is one of the literal formats below, which the format attribute
// checks where they are written.
std::string format_text(const char* format, const char* a, const char* b = "") YAREL_PRINTF(1, 0);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::string format_text(const char* format, const char* a, const char* b) {
    std::string out;
    out.resize(strlen(format) + strlen(a) + strlen(b) + 32);
    int n = snprintf(&out[0], out.size(), format, a, b);
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}
#pragma GCC diagnostic pop

// Host, port and path of the URL. The host ends at the first ":" or "/";
// a ":" before the path starts the port.
void split_url(const std::string& url, HttpRequest* rq) {
    std::string rest = kit::starts_nocase(url.c_str(), "http://") ? url.substr(7) : url;
    size_t end = rest.find_first_of(":/");
    std::string host = rest.substr(0, end);
    if (host.size() > HOST_LIMIT) host.resize(HOST_LIMIT);
    rq->host = host;
    if (end != std::string::npos && rest[end] == ':') {
        int32_t port = kit::read_atol(rest.c_str() + end + 1);
        if (port > 0) rq->port = kit::int_text(port);
    }
    size_t slash = rest.find('/');
    rq->path = slash == std::string::npos ? "/" : rest.substr(slash);
}

std::string request_text(const HttpRequest& rq) {
    std::string text = rq.head ? "HEAD " : "GET ";
    text += rq.path;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    if (rq.http10) return text + " HTTP/1.0\r\n\r\n";
    text += " HTTP/1.1\r\nHost: ";
    text += rq.host;
    text += "\r\n";
    text += USER_AGENT_LINE;
    if (rq.user) {
        std::string credentials = rq.user;
        if (rq.password) {
            credentials += ':';
            credentials += rq.password;
        }
        char* code = nullptr;
        EncodeString64(reinterpret_cast<const unsigned char*>(credentials.data()), &code, int(credentials.size()), 0,
                       0);
        text += "Authorization: Basic ";
        text += code ? code : "";
        text += "\r\n";
        free(code);
    }
    return text + "\r\n";
}

// The decoder of a chunked body: size line (hexadecimal; extensions after
// ";" ignored), that many bytes, a line end; after the chunk of size 0 the
// trailer lines up to an empty one. Chunks may be split over receive blocks
// or share one.
class ChunkDecoder {
public:
    void feed(const char* p, size_t n, std::string& out) {
        size_t i = 0;
        while (i < n && state_ != DONE && state_ != FAILED) {
            if (state_ == DATA) {
                size_t take = n - i;
                if (uint64_t(take) > remaining_) take = size_t(remaining_);
                out.append(p + i, take);
                i += take;
                remaining_ -= take;
                if (remaining_ == 0) state_ = DATA_END;
                continue;
            }
            const char c = p[i++];
            if (state_ == DATA_END) {
                if (c == '\n') state_ = SIZE;
                else if (c != '\r') state_ = FAILED;
                continue;
            }
            if (c != '\n') {
                if (line_.size() >= CHUNK_LINE_LIMIT) state_ = FAILED;
                else line_ += c;
                continue;
            }
            if (!line_.empty() && line_.back() == '\r') line_.pop_back();
            if (state_ == SIZE) start_chunk();
            else if (line_.empty()) state_ = DONE;  // the end of the trailer
            line_.clear();
        }
    }
    bool done() const { return state_ == DONE; }
    bool failed() const { return state_ == FAILED; }

private:
    enum State { SIZE, DATA, DATA_END, TRAILER, DONE, FAILED };

    void start_chunk() {
        std::string size = line_.substr(0, line_.find(';'));
        while (!size.empty() && is_blank_or_tab(size.back())) size.pop_back();
        size_t lead = 0;
        while (lead < size.size() && is_blank_or_tab(size[lead])) ++lead;
        size = size.substr(lead);
        bool hex = !size.empty() && size.size() <= 8;
        for (char c : size) hex = hex && hex_digit_value(c) >= 0;
        const int32_t value = hex ? hex_to_int32(size.c_str()) : -1;
        if (value < 0 || (value == 0 && size.find_first_not_of('0') != std::string::npos)) {
            state_ = FAILED;
            return;
        }
        if (value == 0) {
            state_ = TRAILER;
            return;
        }
        remaining_ = uint64_t(value);
        state_ = DATA;
    }

    State state_ = SIZE;
    std::string line_;
    uint64_t remaining_ = 0;
};

// The value of a header field (blanks after the colon skipped), found at
// the start of a line of the header block; false when absent.
bool header_field(const std::string& header, const char* name, std::string* value) {
    const std::string field = std::string(name) + ":";
    size_t pos = 0;
    while (pos < header.size()) {
        size_t end = header.find("\r\n", pos);
        if (end == std::string::npos) end = header.size();
        std::string line = header.substr(pos, end - pos);
        if (kit::starts_nocase(line.c_str(), field.c_str())) {
            size_t v = field.size();
            while (v < line.size() && is_blank_or_tab(line[v])) ++v;
            *value = line.substr(v);
            return true;
        }
        pos = end + 2;
    }
    return false;
}

struct Received {
    std::string response;
    bool complete = false;
};

// Collects the reply. Each wait for more data lasts at most the time-out;
// a longer silence ends the reply as a failure would.
Received receive_reply(int fd, const HttpRequest& rq) {
    Received r;
    const size_t limit = reply_limit();
    bool over_limit = false;
    std::vector<char> block(RECEIVE_BLOCK);
    const int32_t secs = rq.timeout_secs > 0 ? rq.timeout_secs : DEFAULT_TIMEOUT_SECS;
    const int wait_ms = secs > INT_MAX / 1000 ? INT_MAX : secs * 1000;
    bool header_done = false, chunked = false, closed = false;
    size_t header_len = 0;
    int64_t content_length = -1;
    ChunkDecoder decoder;
    for (;;) {
        if (!rq.http10 && header_done) {
            if (chunked ? decoder.done() || decoder.failed()
                        : content_length >= 0 && int64_t(r.response.size() - header_len) >= content_length)
                break;
        }
        if (platform_socket_wait_readable(fd, wait_ms) <= 0) break;
        int error = 0;
        long got = platform_socket_receive(fd, block.data(), block.size(), &error);
        if (got == 0) closed = true;
        if (got <= 0) break;
        if (rq.http10) {
            r.response.append(block.data(), size_t(got));
        } else if (header_done) {
            if (chunked) decoder.feed(block.data(), size_t(got), r.response);
            else r.response.append(block.data(), size_t(got));
        } else {
            const size_t before = r.response.size();
            r.response.append(block.data(), size_t(got));
            size_t end = r.response.find("\r\n\r\n", before >= 3 ? before - 3 : 0);
            if (end == std::string::npos) {
                if (r.response.size() <= limit) continue;
                // A header block that never ends.
                r.response.resize(limit);
                over_limit = true;
                break;
            }
            header_done = true;
            header_len = end + 4;
            const std::string header = r.response.substr(0, header_len);
            std::string value;
            chunked = header_field(header, "Transfer-Encoding", &value) && instr_nocase(value.c_str(), "chunked") != 0;
            if (!chunked && header_field(header, "Content-Length", &value)) {
                content_length = kit::read_atoi64(value.c_str());
                if (content_length < 0) content_length = 0;
            }
            if (chunked) {
                const std::string body = r.response.substr(header_len);
                r.response.resize(header_len);
                decoder.feed(body.data(), body.size(), r.response);
            }
        }
        if (r.response.size() > limit) {
            // A server that never ends its header, its chunks or its body.
            r.response.resize(limit);
            over_limit = true;
            break;
        }
    }
    if (over_limit) return r;
    if (rq.http10) r.complete = closed;
    else if (!header_done) r.complete = false;
    else if (rq.head) r.complete = true;
    else if (chunked) r.complete = decoder.done();
    else if (content_length >= 0) r.complete = int64_t(r.response.size() - header_len) >= content_length;
    else r.complete = closed;
    return r;
}

// A variable holding the whole response, zero bytes included, with its byte
// count in the size field.
int store_bytes(yarelInterp* interp, const char* name, const std::string& bytes) {
    if (set_var(interp, name, "", -1) != 0) return YAREL_ERROR;
    yarelVar* v = yarelGetVar(interp, name, -1);
    if (!v) return YAREL_ERROR;
    if (!kit::replace_value(v, bytes.data(), bytes.size())) return YAREL_ERROR;
    yarelSyncLinks(v);
    return YAREL_OK;
}

bool has_control_character(const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p < 0x20 || *p == 0x7f) return true;
    return false;
}

int yarelCommandHttp(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    HttpRequest rq;
    rq.command = argv[0];
    const std::string url = argv[1];

    // Options anywhere from word 3 on; -t, -u and -p take the next word.
    std::vector<bool> taken(size_t(argc), false);
    for (int i = 2; i < argc; ++i) {
        const char* w = argv[i];
        if (strcmp(w, "-head") == 0) rq.head = true;
        else if (strcmp(w, "-1") == 0) rq.http10 = true;
        else if (strcmp(w, "-nocomplain") == 0) rq.nocomplain = true;
        else if (i + 1 < argc && (strcmp(w, "-t") == 0 || strcmp(w, "-u") == 0 || strcmp(w, "-p") == 0)) {
            taken[size_t(i) + 1] = true;
            const char* value = argv[++i];
            if (w[1] == 't') {
                rq.timeout_secs = kit::read_atol(value);
                if (rq.timeout_secs < 0) rq.timeout_secs = 0;
            } else if (w[1] == 'u') {
                rq.user = value;
            } else {
                rq.password = value;
            }
        }
    }
    kit::set_result(interp, "");

    if (kit::starts_nocase(url.c_str(), "https://")) return fail(interp, rq, format_text("%s: %s is not supported", rq.command, "https"));
    if (kit::starts_nocase(url.c_str(), "ftp://")) return fail(interp, rq, format_text("%s: %s is not supported", rq.command, "ftp"));
    if (has_control_character(url.c_str()))
        return fail(interp, rq, format_text("%s: Invalid URL '%s'", rq.command, url.c_str()));
    split_url(url, &rq);
    if (argc > 2 && strcmp(argv[2], "-") != 0 && kit::read_atol(argv[2]) > 0) rq.port = argv[2];
    // The variable word is never the value of an option.
    if (argc > 3 && argv[3][0] != '-' && !taken[3]) rq.var = argv[3];

    int fd = -1, error = 0;
    const int64_t timeout_ms = int64_t(rq.timeout_secs) * 1000;
    switch (platform_tcp_connect(rq.host.c_str(), rq.port.c_str(), int(timeout_ms > INT_MAX ? INT_MAX : timeout_ms),
                                 &fd, &error)) {
    case PLATFORM_CONNECTED: break;
    case PLATFORM_RESOLVE_FAILED:
        return fail(interp, rq, "http: Connect failed with socket error " + kit::int_text(error));
    case PLATFORM_SOCKET_FAILED:
        return fail(interp, rq, std::string(rq.command) + ": Socket failed with error " + kit::int_text(error));
    case PLATFORM_MODE_FAILED: return YAREL_ERROR;
    case PLATFORM_NOT_CONNECTED:
        return fail(interp, rq, format_text("%s: Unable to connect to server '%s'", rq.command, rq.host.c_str()));
    }

    const std::string request = request_text(rq);
    if (!platform_socket_send(fd, request.data(), request.size(), &error)) {
        platform_socket_close(fd);
        return fail(interp, rq, std::string(rq.command) + ": Send failed. error " + kit::int_text(error));
    }
    Received reply = receive_reply(fd, rq);
    platform_socket_close(fd);

    if (reply.response.empty()) return fail(interp, rq, format_text("%s: Unknown %s", rq.command, "Error"));
    int status = YAREL_OK;
    if (rq.var) {
        status = store_bytes(interp, rq.var, reply.response);
        kit::set_result(interp, "");
    } else {
        yarelSetResult(interp, reply.response.data(), int(reply.response.size() > INT_MAX ? INT_MAX : reply.response.size()));
    }
    if (!reply.complete)
        return fail(interp, rq, format_text("%s: Incomplete response from server '%s'", rq.command, rq.host.c_str()));
    return status;
}

}  // namespace

const yarelCommandSpec yarelHttpCommands[] = {
    {"http", yarelCommandHttp, 2, -1},
    {nullptr, nullptr},
};
