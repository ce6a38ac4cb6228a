// `http` against a scripted server on 127.0.0.1 that the test starts: the
// request texts, the ways a reply ends (length, chunks, close), replies in
// pieces, replies cut short, and the failures. No other address is ever
// contacted: the unresolvable host is refused by the resolver itself, as
// its name cannot be put into a query.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "interp/interp_state.h"
#include "interp/variables.h"
#include "platform/loopback_server.h"
#include "tests/platform/saved_variable.h"
#include "tests/kit/script_fixture.h"

namespace {

// Checks both sides of an http exchange: the exact bytes the command sends and what it makes of
// the bytes that come back. The server's part is written as a list of send, pause and close steps;
// fetch starts the server with them, runs the script, stops the server and leaves the received
// requests in the fixture. Most tests loop over rows of such steps with the expected outcome. A
// result holds the reply's header as well as its body, with the chunk framing taken out. One
// server object serves all rows of a test, so every start needs its stop before the next.
const char USER_AGENT[] =
    "User-Agent: Mozilla/5.0 (Windows; U; Windows NT 5.1; en-US; rv:1.8.1.22) Gecko/20090605 SeaMonkey/2.0.12\r\n";

// The announced length of 2 fits the body "ok" that the tests append; a longer or shorter body
// needs a header of its own.
const std::string OK_HEADER = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n";

class HttpCommand : public ScriptTest {
protected:
    loopback_server server;

    // Reads the port at each call, so it has to be asked for after the server has started.
    std::string address() { return "127.0.0.1:" + std::to_string(server.port()); }

    // Serves one connection with these steps and runs the script (where
    // "@" stands for the server's address); the requests seen afterwards
    // are in requests.
    ScriptOutcome fetch(std::vector<loopback_step> steps, const std::string& script) {
        // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
        // The steps are a copy, so moving them leaves the caller's row whole.
        EXPECT_TRUE(server.start(std::move(steps)));
        std::string text = script;
        size_t at = text.find('@');
        // Only the first "@" is replaced; a script without one runs as it stands.
        if (at != std::string::npos) text.replace(at, 1, address());
        ScriptOutcome out = run(text);
        // Reached after failed scripts too, as run hands failures back in its outcome; the
        // requests are copied once the server has stopped.
        server.stop();
        requests = server.requests();
        return out;
    }
    std::vector<std::string> requests;
};

TEST_F(HttpCommand, RequestTexts) {
    const std::string ua = USER_AGENT;
    struct Row {
        std::string script;
        std::string request;  // "%" stands for the host line
    };
    // A "-" skips a word, so "http @ - - -head" gives neither a port nor a variable. The Host line
    // leaves out the port although the URL has one. With -1 the request is just its first line and
    // the empty line, without Host or User-Agent. -u alone still sends an Authorization line,
    // while -p alone sends none.
    const Row rows[] = {
        {"http @", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n" + ua + "\r\n"},
        {"http http://@/a/b?c=1", "GET /a/b?c=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n" + ua + "\r\n"},
        {"http HTTP://@/x", "GET /x HTTP/1.1\r\nHost: 127.0.0.1\r\n" + ua + "\r\n"},
        {"http @/x -1", "GET /x HTTP/1.0\r\n\r\n"},
        {"http @ - - -head", "HEAD / HTTP/1.1\r\nHost: 127.0.0.1\r\n" + ua + "\r\n"},
        {"http @/p -u user -p pass",
         "GET /p HTTP/1.1\r\nHost: 127.0.0.1\r\n" + ua + "Authorization: Basic dXNlcjpwYXNz\r\n\r\n"},
        {"http @/p -u user", "GET /p HTTP/1.1\r\nHost: 127.0.0.1\r\n" + ua + "Authorization: Basic dXNlcg==\r\n\r\n"},
        {"http @/p -p pass", "GET /p HTTP/1.1\r\nHost: 127.0.0.1\r\n" + ua + "\r\n"},  // no user: no line
        {"http @/w:x", "GET /w:x HTTP/1.1\r\nHost: 127.0.0.1\r\n" + ua + "\r\n"},   // a ":" in the path
    };
    for (const Row& r : rows) {
        ScriptOutcome out = fetch({loopback_send(OK_HEADER + "ok"), loopback_close()}, r.script);
        EXPECT_EQ(out.status, 0) << r.script << "\n" << out.output;
        // ASSERT, since requests[0] below needs an element; a failure here ends the whole test,
        // not just this row.
        ASSERT_EQ(requests.size(), 1u) << r.script;
        EXPECT_EQ(requests[0], r.request) << r.script;
    }
}

TEST_F(HttpCommand, ThePortWordAndTheVariableWord) {
    // Started by hand instead of through fetch, because the script needs the port as a word of its
    // own.
    ASSERT_TRUE(server.start({loopback_send(OK_HEADER + "ok"), loopback_close()}));
    const std::string port = std::to_string(server.port());
    // The port word replaces the URL's; the URL's port would be refused.
    ScriptOutcome out = run("http 127.0.0.1:1/x " + port + " body");
    server.stop();
    EXPECT_EQ(out.status, 0) << out.output;
    // A named variable receives the reply, and the result is then empty.
    EXPECT_EQ(out.result, "");
    EXPECT_EQ(var("body"), OK_HEADER + "ok");
    // The value of -t is no variable name.
    ScriptOutcome timed = fetch({loopback_send(OK_HEADER + "ok"), loopback_close()}, "http @ - -t 5");
    EXPECT_EQ(timed.result, OK_HEADER + "ok");
    EXPECT_EQ(var("5"), "<unset>");
}

TEST_F(HttpCommand, RepliesEndByLengthChunksOrClose) {
    const std::string big(300000, 'b');
    // 100000 bytes, which is 186a0 in the hexadecimal size line of the chunk row below: 65536 +
    // 32768 + 1536 + 160.
    const std::string large_chunk(100000, 'c');
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    struct Row {
        const char* what;
        std::vector<loopback_step> steps;
        std::string script;
        std::string result;
    };
    // Rows without a close step show that the command finds the end by itself, from the length or
    // the chunk of size 0. Chunk sizes, the ";ext=1" extension and the X-Tail trailer all
    // disappear, so the pieces 5 "hello" and 6 " world" give "hello world", while the
    // Transfer-Encoding line stays in the result. With -1 and with -head the announced length does
    // not end the reply: the command reads until the close, and a HEAD reply announcing 50 bytes
    // without any is still complete.
    const std::vector<Row> rows = {
        // The connection stays open: the announced length ends the reply.
        {"length, kept open", {loopback_send(OK_HEADER + "ok")}, "http @", OK_HEADER + "ok"},
        {"length 0, kept open", {loopback_send("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n")}, "http @",
         "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n"},
        {"blanks after the colon", {loopback_send("HTTP/1.1 200 OK\r\ncontent-length:    3\r\n\r\nabc")}, "http @",
         "HTTP/1.1 200 OK\r\ncontent-length:    3\r\n\r\nabc"},
        {"404", {loopback_send("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nnope")}, "http @/gone",
         "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nnope"},
        {"302 is not followed",
         {loopback_send("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/\r\nContent-Length: 0\r\n\r\n")},
         "http @", "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/\r\nContent-Length: 0\r\n\r\n"},
        {"chunks, one per block",
         {loopback_send(chunked), loopback_pause(30), loopback_send("5\r\nhello\r\n"), loopback_pause(30),
          loopback_send("6\r\n world\r\n"), loopback_pause(30), loopback_send("0\r\n\r\n")},
         "http @", chunked + "hello world"},
        {"chunks in one block", {loopback_send(chunked + "5\r\nhello\r\n6;ext=1\r\n world\r\n0\r\nX-Tail: 1\r\n\r\n")},
         "http @", chunked + "hello world"},
        {"a chunk larger than a receive block",
         {loopback_send(chunked + "186a0\r\n" + large_chunk + "\r\n3\r\nend\r\n0\r\n\r\n")}, "http @",
         chunked + large_chunk + "end"},
        // Another encoding named in the field is no chunked body.
        {"an identity encoding, ended by the close",
         {loopback_send("HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\n\r\nhello"), loopback_pause(30),
          loopback_close()},
         "http @", "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\n\r\nhello"},
        {"a large body", {loopback_send("HTTP/1.1 200 OK\r\nContent-Length: 300000\r\n\r\n" + big)}, "http @",
         "HTTP/1.1 200 OK\r\nContent-Length: 300000\r\n\r\n" + big},
        {"a slow body",
         {loopback_send("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nab"), loopback_pause(50), loopback_send("cd"),
          loopback_pause(50), loopback_send("ef")},
         "http @", "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nabcdef"},
        {"a header in two sends",
         {loopback_send("HTTP/1.1 200 OK\r\nContent-Le"), loopback_pause(50), loopback_send("ngth: 3\r\n\r"),
          loopback_pause(50), loopback_send("\nxyz")},
         "http @", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nxyz"},
        {"no length, ended by the close",
         {loopback_send("HTTP/1.1 200 OK\r\n\r\npart one"), loopback_pause(30), loopback_send(", two"),
          loopback_close()},
         "http @", "HTTP/1.1 200 OK\r\n\r\npart one, two"},
        {"HTTP/1.0 read to the close",
         {loopback_send("HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\n"), loopback_pause(30), loopback_send("abc"),
          loopback_pause(30), loopback_close()},
         "http @ -1", "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabc"},
        {"HEAD waits for the close",
         {loopback_send("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n"), loopback_pause(200), loopback_close()},
         "http @ - - -head", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n"},
    };
    for (const Row& r : rows) {
        ScriptOutcome out = fetch(r.steps, r.script);
        EXPECT_EQ(out.status, 0) << r.what << "\n" << out.output;
        // Sizes are compared first and the texts inside EXPECT_TRUE, so that a mismatch in a
        // 300000-byte reply does not print both texts.
        EXPECT_EQ(out.result.size(), r.result.size()) << r.what;
        EXPECT_TRUE(out.result == r.result) << r.what;
        EXPECT_EQ(requests.size(), 1u) << r.what;
    }
}

TEST_F(HttpCommand, ZeroBytesInTheBodyAreKept) {
    // The length has to be given, as a string made from the bare literal would end at the zero
    // byte. The header takes 38 bytes and the body 5, which makes 43.
    const std::string reply = std::string("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nab\0cd", 43);
    ScriptOutcome out = fetch({loopback_send(reply)}, "http @ - raw");
    EXPECT_EQ(out.status, 0);
    // Value and size are taken from the variable itself, since reading it as a C string would stop
    // after "ab".
    yarelVar* raw = yarelGetVar(interp(), "raw", -1);
    ASSERT_NE(raw, nullptr);
    // ASSERT, because the next line reads 43 bytes from val whatever its real size is; the same
    // goes for result_len below.
    ASSERT_EQ(raw->size, 43);
    EXPECT_EQ(std::string(raw->val, 43), reply);

    fetch({loopback_send(reply)}, "http @");
    ASSERT_EQ(interp()->result_len, 43);
    EXPECT_EQ(std::string(interp()->result, 43), reply);
}

TEST_F(HttpCommand, RepliesCutShortAreGivenWithStatusOne) {
    // The message names the host without its port, so one text fits every row.
    const std::string incomplete = "http: Incomplete response from server '127.0.0.1' at level 0 in root\r\n";
    struct Row {
        const char* what;
        std::vector<loopback_step> steps;
        std::string result;
    };
    // What arrived before the break is kept, with chunks already unpacked: "3" and "abc" leave
    // only "abc". In the last row the server sends no close; the size "zz" is not hexadecimal and
    // ends the reply by itself, with no body.
    const std::vector<Row> rows = {
        {"dropped mid-body", {loopback_send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd"), loopback_close()},
         "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd"},
        {"no last chunk",
         {loopback_send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n"), loopback_close()},
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nabc"},
        {"a header never ended", {loopback_send("HTTP/1.1 200 OK\r\nContent-Le"), loopback_close()},
         "HTTP/1.1 200 OK\r\nContent-Le"},
        {"a bad chunk size",
         {loopback_send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n")},
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"},
    };
    for (const Row& r : rows) {
        ScriptOutcome out = fetch(r.steps, "http @");
        EXPECT_EQ(out.status, 1) << r.what;
        EXPECT_EQ(out.result, r.result) << r.what;
        EXPECT_EQ(var("::errorMsg"), incomplete) << r.what;
    }
    // 2 of 9 announced bytes arrive. -nocomplain holds back the message but not the status, and
    // the preset "none" shows that ::errorMsg was left alone.
    ScriptOutcome quiet = fetch({loopback_send("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nab"), loopback_close()},
                                "set ::errorMsg none; http @ - part -nocomplain");
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(var("part"), "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nab");
    EXPECT_EQ(var("::errorMsg"), "none");

    // A close before any byte gives another message than a reply that was begun.
    ScriptOutcome empty = fetch({loopback_close()}, "http @");
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(var("::errorMsg"), "http: Unknown Error at level 0 in root\r\n");
}

TEST_F(HttpCommand, AReplyStopsAtTheByteLimit) {
    // Has to come before the first setenv, so that it meets the value from before the test.
    SavedVariable saved("YAREL_HTTP_MAX_BYTES");
    setenv("YAREL_HTTP_MAX_BYTES", "1000", 1);
    const std::string incomplete = "http: Incomplete response from server '127.0.0.1' at level 0 in root\r\n";
    const std::string body(5000, 'b');
    const std::string header = "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n";
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    struct Row {
        const char* what;
        std::vector<loopback_step> steps;
        std::string kept;  // the first 1000 bytes of the reply
    };
    // Each server keeps the connection open long after its data: the reply
    // must end at the limit, not wait for the close.
    const std::vector<Row> rows = {
        {"a body", {loopback_send(header + body), loopback_pause(1500)}, (header + body).substr(0, 1000)},
        {"a header never ended", {loopback_send("HTTP/1.1 200 OK\r\nX: " + body), loopback_pause(1500)},
         ("HTTP/1.1 200 OK\r\nX: " + body).substr(0, 1000)},
        {"chunks never ended", {loopback_send(chunked + "1388\r\n" + body + "\r\n"), loopback_pause(1500)},
         (chunked + body).substr(0, 1000)},
        {"HTTP/1.0", {loopback_send(header + body), loopback_pause(1500)}, (header + body).substr(0, 1000)},
    };
    for (const Row& r : rows) {
        // The row's label also chooses the script, so renaming "HTTP/1.0" would quietly turn that
        // row into an ordinary HTTP/1.1 request.
        const bool old = std::string(r.what) == "HTTP/1.0";
        ScriptOutcome out = fetch(r.steps, old ? "http @ - -1 -t 1" : "http @ - -t 1");
        EXPECT_EQ(out.status, 1) << r.what;
        EXPECT_EQ(out.result, r.kept) << r.what;
        EXPECT_EQ(var("::errorMsg"), incomplete) << r.what;
    }
    // A reply within the limit is whole.
    setenv("YAREL_HTTP_MAX_BYTES", "6000", 1);
    // 41 header bytes and 5000 of the body make 5041, below 6000. The new value takes effect
    // within the same process, so the command does not hold on to the first limit it saw.
    ScriptOutcome whole = fetch({loopback_send(header + body)}, "http @");
    EXPECT_EQ(whole.status, 0) << whole.output;
    EXPECT_EQ(whole.result, header + body);
}

TEST_F(HttpCommand, Failures) {
    // A port on which nothing listens, so that the connection is refused.
    const std::string refused = "127.0.0.1:" + std::to_string(loopback_unused_port());
    // DNS allows 63 bytes between two dots; 64 make the name impossible to encode.
    const std::string unresolvable = std::string(64, 'a') + ".invalid";
    struct Row {
        std::string script;
        std::string message;  // the start of ::errorMsg
    };
    // The scheme is reported in small letters however it was typed. A line break in the URL would
    // end the request line early and make "X: y" a header line of its own, so such a URL is
    // invalid. The last message is given only up to the point where the error's own details begin.
    const Row rows[] = {
        {"http https://127.0.0.1/", "http: https is not supported at level 0 in root\r\n"},
        {"http HTTPS://127.0.0.1/", "http: https is not supported at level 0 in root\r\n"},
        {"http ftp://127.0.0.1/", "http: ftp is not supported at level 0 in root\r\n"},
        {"http \"127.0.0.1/a\r\nX: y\"", "http: Invalid URL '127.0.0.1/a\r\nX: y' at level 0 in root\r\n"},
        {"http " + refused + " -u secret -p hidden", "http: Unable to connect to server '127.0.0.1' at level 0 in root\r\n"},
        {"http " + unresolvable, "http: Connect failed with socket error "},
    };
    for (const Row& r : rows) {
        // ::errorMsg outlives a run, so it is emptied first; otherwise the message of an earlier
        // row could pass for this one.
        ScriptOutcome out = run("set ::errorMsg {}; " + r.script);
        EXPECT_EQ(out.status, 1) << r.script;
        EXPECT_EQ(var("::errorMsg").substr(0, r.message.size()), r.message) << r.script;
        // The user name given with -u must not show up in the message of the failed connection.
        EXPECT_EQ(var("::errorMsg").find("secret"), std::string::npos);
        // The same script with -nocomplain keeps the status of 1 and leaves ::errorMsg empty.
        ScriptOutcome quiet = run("set ::errorMsg {}; " + r.script + " -nocomplain");
        EXPECT_EQ(quiet.status, 1) << r.script;
        EXPECT_EQ(var("::errorMsg"), "") << r.script;
    }
    // Without a URL there is nothing to fetch, and the status is YAREL_STOP instead of the 1 of a
    // failed request.
    EXPECT_EQ(run("http").status, YAREL_STOP);
}

}  // namespace
