// Structures: blocks of raw memory with named fixed-length members, the
// `struct` command, `new`, and the member commands `=>` (write), `->` (read)
// and `=>>` (read and run).
//
// A structure variable (type struct) holds its block's address in unsigned
// decimal and its size; its member list points at the member variables. A
// member variable (type field, pointer flag set) is named structure.member
// and holds the address of its first byte, with its length as size. Members
// are packed in declaration order without gaps.
#pragma once

#include "interp/yarel_records.h"

// The member reader (`->`): the evaluator reads $s.m through it with the
// words "item" and the member's name, and incr/decr read a member with it.
int yarelStructItem(yarelInterp* interp, int argc, char** argv, void* privdata);
// The member writer (`=>`): incr and decr write a member through it with the
// words "set", the member's name and the new value.
int yarelStructSet(yarelInterp* interp, int argc, char** argv, void* privdata);
// The member of the structure variable structName that the text ".member"
// names: a new heap copy of its bytes, or null. The evaluator calls it for
// $a(i).member, where the element holds the structure's name.
char* resolveStructMember(yarelInterp* interp, const char* structName, const char* member);
// The `struct` command; `clear` removes structures through it with the words
// struct, unset and the name.
int yarelCommandStruct(yarelInterp* interp, int argc, char** argv, void* privdata);

extern const yarelCommandSpec yarelStructCommands[];
