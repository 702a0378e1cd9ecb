// Token kinds of the script language and their printable names. A one-character operator is
// its own character code ('+', ';', ...); every other kind has a fixed code below. Nodes keep
// these codes for their operators and keywords, so the interpreter branches on plain integers.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel {

using TokenType = int32_t;

namespace token {

inline constexpr TokenType endoffile = 0;
inline constexpr TokenType literal = 34;
inline constexpr TokenType number = 48;
inline constexpr TokenType identifier = 105;

// Keywords.
inline constexpr TokenType kwauto = 65;
inline constexpr TokenType kwbreak = 98;
inline constexpr TokenType kwcase = 67;
inline constexpr TokenType kwcatch = 72;
inline constexpr TokenType kwcontinue = 99;
inline constexpr TokenType kwdefault = 68;
inline constexpr TokenType kwdo = 100;
inline constexpr TokenType kwelse = 69;
inline constexpr TokenType kwfalse = 198;
inline constexpr TokenType kwfor = 102;
inline constexpr TokenType kwforeach = 230;
inline constexpr TokenType kwfunction = 70;
inline constexpr TokenType kwgoto = 71;
inline constexpr TokenType kwif = 73;
inline constexpr TokenType kwin = 233;
inline constexpr TokenType kwlast = 226;
inline constexpr TokenType kwnext = 227;
inline constexpr TokenType kwnull = 176;
inline constexpr TokenType kwrepeat = 242;
inline constexpr TokenType kwreturn = 114;
inline constexpr TokenType kwswitch = 83;
inline constexpr TokenType kwtrue = 116;
inline constexpr TokenType kwtry = 84;
inline constexpr TokenType kwundef = 245;
inline constexpr TokenType kwuntil = 117;
inline constexpr TokenType kwvar = 86;
inline constexpr TokenType kwwhile = 87;

// Operators of two or three characters.
inline constexpr TokenType notequal = 161;          // !=
inline constexpr TokenType notmatch = 109;          // !~
inline constexpr TokenType modassign = 260;         // %=
inline constexpr TokenType logicaland = 166;        // &&
inline constexpr TokenType andassign = 262;         // &=
inline constexpr TokenType mulassign = 258;         // *=
inline constexpr TokenType divassign = 259;         // /=
inline constexpr TokenType xorassign = 263;         // ^=
inline constexpr TokenType orassign = 261;          // |=
inline constexpr TokenType increment = 171;         // ++
inline constexpr TokenType addassign = 256;         // +=
inline constexpr TokenType decrement = 173;         // --
inline constexpr TokenType subassign = 257;         // -=
inline constexpr TokenType range = 174;             // ..
inline constexpr TokenType ellipsis = 302;          // ...
inline constexpr TokenType shiftleft = 188;         // <<
inline constexpr TokenType shiftleftassign = 266;   // <<=
inline constexpr TokenType lessequal = 264;         // <=
inline constexpr TokenType equal = 189;             // ==
inline constexpr TokenType match = 77;              // =~
inline constexpr TokenType referenceassign = 82;    // =&
inline constexpr TokenType greaterequal = 265;      // >=
inline constexpr TokenType shiftright = 190;        // >>
inline constexpr TokenType shiftrightassign = 267;  // >>=
inline constexpr TokenType logicalor = 252;         // ||

}  // namespace token

// The printable name of a kind: "IDENTIFIER", "VARIABLE", "+=", "(" ... A code without a name
// gives the one byte of its low 8 bits, which for a one-character operator is the character.
std::string tokentypename(TokenType kind);

}  // namespace ostrel
