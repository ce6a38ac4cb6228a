// The state of the system command families in one record: the open
// streams, the command line's switches and history, the plug-in module table,
// the tick source and what `ticks` keeps, and the WAV image that plays from
// memory. Each file names its part through a reference into this record, so
// yarelResetSystemState() puts all of it back.
#pragma once

#include <stdint.h>

#include <cstdio>
#include <deque>
#include <map>
#include <string>

#include "commands/system/plugin_loader.h"
#include "platform/clock.h"

// The stream handles `open` gives: numbers counted up from 1, a closed one
// not handed out again until the count wraps.
class yarelStreamTable {
public:
    // Stores f under a free non-zero number; 0 when every number is taken.
    int32_t add(FILE* f) {
        if (!f || open_.size() >= size_t(INT32_MAX - 1)) return 0;
        while (next_ <= 0 || open_.count(next_)) next_ = next_ >= INT32_MAX || next_ <= 0 ? 1 : next_ + 1;
        int32_t handle = next_;
        next_ = next_ >= INT32_MAX ? 1 : next_ + 1;
        open_[handle] = f;
        return handle;
    }
    FILE* find(int32_t handle) const {
        auto it = open_.find(handle);
        return it == open_.end() ? nullptr : it->second;
    }
    // Takes the entry out; null when the number names no open stream.
    FILE* take(int32_t handle) {
        auto it = open_.find(handle);
        if (it == open_.end()) return nullptr;
        FILE* f = it->second;
        open_.erase(it);
        return f;
    }
    // Closes every stream the table holds and starts the count again.
    void close_all() {
        for (auto& entry : open_) fclose(entry.second);
        open_.clear();
        next_ = 1;
    }

private:
    std::map<int32_t, FILE*> open_;
    int32_t next_ = 1;
};

constexpr size_t YAREL_CLI_PROMPT_MAX = 256;

// The command line's process-wide switches.
struct yarelCliRecord {
    bool loaded = false;        // a successful load filled the program text
    int32_t script_running = 0; // run or a "source" line is running a script
    char prompt_format[YAREL_CLI_PROMPT_MAX + 1] = "$u@$h$s$k$g";
    int depth = 0;              // loops running now
    int last_status = 0;        // status of the line the loop ran last
    std::deque<std::string> history;
};

struct yarelSystemStateRecord {
    yarelStreamTable streams;
    yarelCliRecord cli;
    // The plug-in modules loaded now (a table grown by one per load).
    yarelPluginModule* modules = nullptr;
    int module_count = 0;
    // The clock of `timer`, `ticks` and `time`, and the value `ticks` keeps
    // between calls.
    uint32_t (*tick_source)() = tick_count_ms;
    int64_t ticks_kept = 0;
    // The WAV image that plays from memory, kept until the next play_wav or
    // stop_wav (owned, or null).
    char* held_wav_image = nullptr;
};

extern yarelSystemStateRecord yarelSystemState;

// Puts the record back to its values at process start: closes the streams
// it holds, unloads every plug-in, stops a sound playing from memory and
// frees its image, and forgets the command line's history.
void yarelResetSystemState();
