/*
 * Turns pictures kept as paired rows of glyphs and colour keys into ready-to-send ANSI lines, and
 * joins each picture with the places where a caller's values go on it. stat_design() builds all
 * four designs on its first call and hands out pointers to them afterwards. AnsiArt does the
 * conversion row by row and remembers the colour the terminal was left in, so a line holds just
 * the changes since the one before it. Lines of a design therefore have to be sent in order and
 * from the first. Design 3 mixes in label lines made by hand, after which AnsiArt must be told to
 * forget its colour.
 */
#include "door/stat_designs.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/cp437.h"
#include "terminal/colour.h"

namespace wn {
namespace {

// Starts every sequence AnsiArt writes; the labels of design 3 spell the same byte out in their
// strings.
constexpr char kEsc = '\x1b';
// PC colour number to ANSI colour number.

constexpr uint8_t foreground(uint8_t a) { return a & 0x0F; }
// Takes bits 4 to 6 and drops bit 7, so a background runs from 0 to 7, while foreground() gives 0
// to 15 with bold as its bit 3. For 0x74 the two are 7 and 4, red on light grey.
constexpr uint8_t background(uint8_t a) { return (a >> 4) & 0x07; }

// clang-format off
constexpr Ink kDesign1Legend[] = {
    {'B', 0x10}, {'G', 0x70}, {'R', 0x40}, {'g', 0x74}, {'h', 0x76}, {'i', 0x72}, {'j', 0x71}, {'k', 0x78}, {'l', 0x7F}, {'m', 0x4F}, {'n', 0x17}, {'o', 0x7A}, {'p', 0x7C}, {'q', 0x18}, {'r', 0x7E},
};
// In each pair the second string holds one colour key per glyph of the first. Columns count
// glyphs, not source bytes, since the glyphs are UTF-8 here and become one byte each in line(). In
// the title row "GGgGhGiG" gives the three squares 0x74, 0x76 and 0x72 on light grey cells. The
// rows are tied to kDesign1Fields: "Handle:" is in the sixth row and ends in column 47, so the
// value for row 6 starts in column 49. Moving a label means moving its field too.
constexpr ArtRow kDesign1Art[] = {
    {"",
     ""},
    {"▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄",
     "7777777777777777777777777777777777777777777777777777777777777777777777777777777"},
    {"  ■ ■ ■                            - User Logon Status -             WALLNOTE",
     "GGgGhGiGGGGGGGGGGGGGGGGGGGGGGGGGGGGgGjjjjGjjjjjGjjjjjjGgGGGGGGGGGGGGGkkkkkkkk"},
    {"▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀",
     "7777777777777777777777777777777777777777777777777777777777777777777777777777777"},
    {"                                      ┌────────────── Caller ───────────────┐",
     "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBlllllllllllllllRmmmmmmRlllllllllllllllk"},
    {"   ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄     │ Handle:                             │▒",
     "BBBnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnBBBBBlGjjjjjjjGGGGGGGGGGGGGGGGGGGGGGGGGGGGGk8"},
    {"     ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄       │ User Note:                          │▒",
     "BBBGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGBBBBBlGjjjjGjjjjjGGGGGGGGGGGGGGGGGGGGGGGGGGk8"},
    {"      ATDT 555-0199                   │ Home Phone:                         │▒",
     "BBBGG aaaa aaaaaaaa            GGBBBBBlGjjjjGjjjjjjGGGGGGGGGGGGGGGGGGGGGGGGGk8"},
    {"      CONNECT 16800/ARQ               │ Time Left:                          │▒",
     "BBBGG eeeeeee eeeeeeeee        GGBBBBBlGjjjjGjjjjjGGGGGGGGGGGGGGGGGGGGGGGGGGk8"},
    {"                                      │ Sec. Level:                         │▒",
     "BBBGG                          GGBBBBBlGjjjjGjjjjjjGGGGGGGGGGGGGGGGGGGGGGGGGk8"},
    {"      Welcome back,                   │ Exp. Date:                          │▒",
     "BBBGG fffffff fffff            GGBBBBBlGjjjjGjjjjjGGGGGGGGGGGGGGGGGGGGGGGGGGk8"},
    {"      caller! █                       │ On Node #:                          │▒",
     "BBBGG fffffff 7                GGBBBBBlGjjGjjjjGjjGGGGGGGGGGGGGGGGGGGGGGGGGGk8"},
    {"                                      │                                     │▒",
     "BBBGG                          GGBBBBBlGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGk8"},
    {"     ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀       ├────────── Files & Calls ────────────┤▒",
     "BBBGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGBBBBBlllllllllllRmmmmmRmRmmmmmRllllllllllllk8"},
    {"     ■                    ■ ■         │                                     │▒",
     "BBBGGkGGGGGGGGGGGGGGGGGGGGoGpGGGGBBBBBlGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGk8"},
    {"   ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀     │                                     │▒",
     "BBBnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnBBBBBlGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGk8"},
    {"              ████████                │ Uploads:                            │▒",
     "BBBBBBBBBBBBBBqqqqqqqqBBBBBBBBBBBBBBBBlGjjjjjjjjGGGGGGGGGGGGGGGGGGGGGGGGGGGGk8"},
    {"          ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀            │ Downloads:                          │▒",
     "BBBBBBBBBBqqqqqqqqqqqqqqqqBBBBBBBBBBBBlGjjjjjjjjjjGGGGGGGGGGGGGGGGGGGGGGGGGGk8"},
    {"    ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄      │ Last on:          at                │▒",
     "BBBBnnnnnnnnnnnnnnnnnnnnnnnnnnnnBBBBBBlGjjjjGjjjGGGGGGGGGGjjGGGGGGGGGGGGGGGGk8"},
    {"       ■ ■ ■ ■ ■ ■   HS AA CD         │ Next Event:                         │▒",
     "BBBBGGGgGrGiGiGrGpGGGkkGkkGkkGGGBBBBBBlGjjjjGjjjjjjGGGGGGGGGGGGGGGGGGGGGGGGGk8"},
    {"    ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀      └─────────────────────────────────────┘▒",
     "BBBBnnnnnnnnnnnnnnnnnnnnnnnnnnnnBBBBBBlkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk8"},
    {"                                       ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒",
     "                                       888888888888888888888888888888888888888"},
    {"",
     ""},
};

// A key has a meaning only within its own legend: 'g' is 0x74 in design 1, 0x19 here, 0x78 in
// design 3 and 0x6E in design 4. Art drawn with the wrong legend still converts without complaint,
// but in the wrong colours.
constexpr Ink kDesign2Legend[] = {
    {'B', 0x10}, {'G', 0x70}, {'N', 0x20}, {'g', 0x19}, {'h', 0x12}, {'i', 0x1A}, {'j', 0x29}, {'k', 0x2A}, {'l', 0x21},
};
// The labels start in column 40 and are filled with dots to 13 columns; the half block follows in
// column 53, and so all values start in column 54. The 'G' cells after it paint 25 columns of
// light grey, the same background as the "@X71" of the fields, so a value up to that length blends
// into its box.
constexpr ArtRow kDesign2Art[] = {
    {"",
     ""},
    {"             ▄▀▀ █   ▀▄▀▀            ╔════════════════════════════════════════╗",
     "             9ggB9BBBg9BB            999999999999999999999999999999999999999999"},
    {"         ▀▄▀    █     ▀▄▀  ▀▄        ║ ▓▒░- Logon User Statistics -       ░▒▓ ║",
     "         B9gBBBB9BBBBBgghNNNa        9BhhhgBiiiiiBiiiiBiiiiiiiiiiBgBBBBBBBhhhB9"},
    {"       ▀█▀▀▀▀▀▀█▀▀▀▀▀▀▀▀▀▀▀▀▀▀▄      ╟────────────────────────────────────────╢",
     "       B9ggjjjjakkkkkjjjjjiigg9      999999999999999999999999999999999999999999"},
    {"     ▀ ▄▀      █        █   ▀  █▀    ║ Handle·······▐                         ║",
     "     BBgjNNNNNNaNNNNNNNNaNNNhBB9B    9 aaaaaa22222227GGGGGGGGGGGGGGGGGGGGGGGGG9"},
    {"    ▀ ▄▀       █         █▀     █▀   ║ User Note····▐                         ║",
     "    BBikNNNNNNNaNNNNNNNNNahBBBBB9B   9 aaaa aaaa22227GGGGGGGGGGGGGGGGGGGGGGGGG9"},
    {"   ▄▄▄█▄▄▄▄▄▄▄█▄▄▄▄▄▄▄▄▄▄█▄▄▄▄▄▄▄█▄  ║ Data Phone···▐                         ║",
     "   9gg9jkkkkkkakkkkkkkkkj9ggggggg99  9 aaaa aaaaa2227GGGGGGGGGGGGGGGGGGGGGGGGG9"},
    {"     █    ▀   █       ▀  █       █   ║ Voice Phone··▐                         ║",
     "   BB9BBBBhNNNaNNNNNNNhBB9BBBBBBB9B  9 aaaaa aaaaa227GGGGGGGGGGGGGGGGGGGGGGGGG9"},
    {"  ▀  █      ▀ █     ▀    ▀▄      ▀▄▀ ║ Time Left····▐                         ║",
     "  BBB9BBBBBBhNaNNNNNhBBBBggBBBBBBggB 9 aaaa aaaa22227GGGGGGGGGGGGGGGGGGGGGGGGG9"},
    {"     █        ▀           █       █  ║ Next Event···▐                         ║",
     "  BBB9BBBBBBBBiNNNNBBBBBBB9BBBBBBB9B 9 aaaa aaaaa2227GGGGGGGGGGGGGGGGGGGGGGGGG9"},
    {"  ▀  █        █  ▀▀      █       █ ▀ ║ # Times on···▐                         ║",
     "  1BB9BBBBBBBB9BNhlBBBBBB9BBBBBBB9B1 9 a aaaaa aa2227GGGGGGGGGGGGGGGGGGGGGGGGG9"},
    {"   ▀▀▀█▀▀▀▀▀▀▀█▀▀▀▀▀▀▀▀▀▀█▀▀▀▀▀▀▀█▀  ║ U/L Bytes····▐                         ║",
     "   ggg9ggggggg9ggikkjgggg9ggggggg9g  9 aaa aaaaa22227GGGGGGGGGGGGGGGGGGGGGGGGG9"},
    {"   ▀  █       ▀▄   ▀▀▀   ▀      ▄▀▀  ║ U/L Files····▐                         ║",
     "   1BB9BBBBBBBggBBBhllNNNjBBBBBBgg1  9 aaa aaaaa22227GGGGGGGGGGGGGGGGGGGGGGGGG9"},
    {"    ▀  █       █        ▄▀  ▀  ▄▀▀   ║ D/L Bytes····▐                         ║",
     "    1BB9BBBBBBB9BBBNNNNNkkNNlBBgg1   9 aaa aaaaa22227GGGGGGGGGGGGGGGGGGGGGGGGG9"},
    {"     ▀  █      █   ▀    █    ▀▄▀▀    ║ D/L Files····▐                         ║",
     "     1BB9BBBBBB9BBBhNNNNaNNNNlgg1    9 aaa aaaaa22227GGGGGGGGGGGGGGGGGGGGGGGGG9"},
    {"       ▀▀▀█▀▀▀▀▀█▀▀▀▀▀▀█▀▀▀▀▀▀▀      ║ Security Lvl·▐                         ║",
     "       9gg9ggggg9gggkkkakkkkig9      9 aaaaaaaa aaa27GGGGGGGGGGGGGGGGGGGGGGGGG9"},
    {"         ▀▀▀ ▄  ▀▄    █  ▄▀▀▀        ║ On Node······▐                         ║",
     "         11gBgBBggBBNNaNNkh91        9 aa aaaa2222227GGGGGGGGGGGGGGGGGGGGGGGGG9"},
    {"             ▀▀▀ ▀   ▀▀▀▀            ╚════════════════════════════════════════╝",
     "             119BgBBBk2a2            999999999999999999999999999999999999999999"},
    {"                ▄▄▀▀▄▄",
     "                111111"},
    {"           ▄▄▄▄████████▄▄▄▄",
     "           1111111111111111"},
    {"         ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀",
     "         222222222222222222222"},
    {"",
     ""},
    {"",
     ""},
};

// Legend keys must stay clear of 0 to 9 and a to f, which attribute_of() takes as plain colours
// before it looks here. Case counts: a capital letter is free for use even where the small one is
// taken.
constexpr Ink kDesign3Legend[] = {
    {'G', 0x70}, {'g', 0x78}, {'h', 0x7F},
};
// This picture is taller than a 24-row screen and scrolls. The rows in kDesign3Fields are thus
// screen rows after the scroll, not positions in this table. Counting back from the end with the
// cursor left in row 24, the foot is in row 23, the single blank in row 22 and the seven label
// lines in rows 15 to 21. Rows may be added up here without touching the fields, but not below the
// labels.
constexpr ArtRow kDesign3Art[] = {
    {"                   +                                           *",
     "                   f                                           8"},
    {"                                                            ∙",
     "                                                            8"},
    {"",
     ""},
    {"          *                +          ▄ ▄",
     "          8                f          fG8"},
    {"                *                    ▄█ ▀▄                              *",
     "                7                    ffGg8                              7"},
    {"                                     ██  █                                ∙",
     "                                     ffGG8                                f"},
    {"                                    ███  ██                            ·",
     "                                    fffGG88                            f"},
    {"                             *      ███  ██                     ·",
     "                             8      fffGG88                     8"},
    {"                                   ████  ███            *",
     "                                   ffffGG888            7"},
    {"           ·                       ████   ██                   +      ·",
     "           8                       ffffGGG88                   8      f"},
    {"                                  ▄███▀   ██▄",
     "                                  ffffhGGG888"},
    {"                                  ████    ███",
     "                                  ffffGGGG888"},
    {"                                  ████    ███",
     "                                  ffffGGGG888"},
    {"     ·                           ▄████    ███▄",
     "     7                           fffffGGGG8888"},
    {"                                 █████    ████",
     "                                 fffffGGGG8888"},
    {"                                 ▀▀▀▀▀▄▄▄▄████",
     "                                 hhhhhgggg8888"},
    {"                                 ▀▀▀▀▀▀▀▀▀████",
     "                                 ggggggggg8888"},
    {"                                 █████    ████",
     "                                 fffffGGGG8888"},
    {"                 ·               █████    ████",
     "                 7               fffffGGGG8888"},
    {"                                 █████▄▄▄ ████                          · +",
     "                                 fffffgggG8888                          8 7"},
    {"                    +            ███▀▀▀  ▀████",
     "                    f            fffh8G  88888"},
    {"                                 ████▀    ████",
     "                                 fff87    8888"},
    {"                                 ███▀▄   ▄████",
     "                                 fffg8   88888"},
    {"                                 █████▀▀▀ ████                           ∙ ·",
     "                                 fffffgggG8888                           8 f"},
    {"                                 █████    ████",
     "                                 fffffGGGG8888"},
    {"       ·                         █████    ████                  ·",
     "       8                         fffffGGGG8888                  8"},
    {"         ·                       █████    ████",
     "         8                       fffffGGGG8888"},
    {"                                 █████    ████",
     "                                 fffffGGGG8888"},
    {"                                 ██████████████     *",
     "                                G88888888888888     7"},
    {"                               ▀ █████    █████▄",
     "                               GGfffffGGGG888888"},
    {"         ·                       █████    ██████",
     "         f                     GGfffffGGGG888888"},
    {"                                 █████    ███████                          +",
     "                              GGGfffffGGGG8888888                          8"},
    {"       +                     ▀   █████    ███████▄",
     "       f                     GGGGfffffGGGG88888888"},
    {"                                 █████    ████████",
     "                             GGGGfffffGGGG88888888"},
    {"                                 █████    █████████    ∙",
     "                            GGGGGfffffGGGG888888888    7"},
    {"                  ∙        ▀     █████    █████████▄   ·",
     "                  7        GGGGGGfffffGGGG8888888888   f"},
    {"                                 ▀▀█████████▀▀██████",
     "                           GGGGGGff88888888888888888"},
    {"                          ▀▀▀      █████████  ████▀▀▀",
     "                          777GGGG  888888888  8888888"},
    {"                                   █████████",
     "                                   888888888"},
    {"                                   █████████",
     "                                   77fffff77"},
    {"                            ░░░░░░▒▒███████▒▒░░░░░░",
     "                            888888ff77fff77f8888888"},
    {"                         ░░░░▒▒▒▒▒▒▓███████▓▒▒▒▒░░░░░░",
     "                         8888fffffff77fff77f88ff888888"},
    {"                    ░░░░░░░▒▒▒▓▓▓▓▓▓███████▓▓▓▓▓▒▒▒░░░░░░░░",
     "                    8888888fffffffff77fff77ffffff8888888888"},
    {"               ░░░░░░░▒▒▒▒▒▒▓▓▓█████▓█████▓▓▓▓▓▓▓▓▒▒▒▒▒▒▒░░░░░░░",
     "               8888888fffffffff77777f7fff7fffffff788888888888888"},
    {"           ░░░░░░░░░▒▒▒▒▓▓▓▓▓▓▓█████▓█████▓█████▓▓▓▓▓▓▓▒▒▒▒░░░░░░░░░",
     "           888888888fffff77777777777777f77f77777f77777fffff888888888"},
    {"   ░░░░░░░░░▒▒▒▒▒▒▒▒▒▒▓▓▓▓▓▓▓▓▓█████████████████▓▓▓▓▓▓▓▓▓▒▒▒▒▒▒▒▒▒▒░░░░░░░░░",
     "   888888888fffffffffffff77777777777777f77777777f777ffffffff88888ff888888888"},
    {" ░░░▒▒▒▒▒▒▒▒▒▓▓▓▓▓▓▓▓▓▓▓▓█████▓▓▓▓███████████▓▓▓▓█████▓▓▓▓▓▓▓▓▓▓▓▓▒▒▒▒▒▒▒▒▒░░░",
     " 888ffffffffffff77777777777777777777777777777777777777ffffff777ffffff888888888"},
    {"░░▒▒▒▓▓▓▓▓▓▓▓▓▓▓███▓▓▓▓█████████▓▓███████████▓▓█████████▓▓▓▓███▓▓▓▓▓▓▓▓▓▓▓▒▒▒░░",
     "88fffff77777777777777777777777777777777777777777777777777777777ffffff7777788888"},
    {"░▒▒▓▓▓█████▓▓▓███████▓▓█████████▓▓▓█████████▓▓▓█████████▓▓███████▓▓▓█████▓▓▓▒▒░",
     "8887777777777777777777777777777777777777777777777777777777777777777777777777888"},
    {"",
     ""},
    {"        ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄",
     "        88888888888888888888888888888888888888888888888888888888888888"},
    {"          █   █ ▄▀▀▀▄ █   █ █▀▀▀▄       ▄▀▀▀▀ ▀▀█▀▀ ▄▀▀▀▄ ▀▀█▀▀ ▄▀▀▀▀",
     "          f   f fffff f   f fffff       fffff fffff fffff fffff fffff"},
    {"           ▀▄▀  █   █ █   █ █▄▄▄▀       ▀▄▄▄    █   █▄▄▄█   █   ▀▄▄▄",
     "           fff  f   f f   f fffff       ffff    f   fffff   f   ffff"},
    {"            █   █   █ █   █ █ ▀▄            █   █   █   █   █       █",
     "            7   7   7 7   7 7 77            7   7   7   7   7       7"},
    {"            ▀    ▀▀▀   ▀▀▀  ▀   ▀       ▀▀▀▀    ▀   ▀   ▀   ▀   ▀▀▀▀",
     "            7    777   777  7   7       7777    7   7   7   7   7777"},
    {"        ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀ your calls, on record ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀",
     "        888888888888888888 7777 777777 77 777777 888888888888888888888"},
    {"",
     ""},
};
// Kept apart from the main picture because the label lines go between the two. It uses the same
// legend, though its keys are all plain digits.
constexpr ArtRow kDesign3FootArt[] = {
    {"                 ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀ ∙ ∙ ∙ ▀▀▀▀▀▀",
     "                 8888888888888888888888888888888888888888888888 7 7 7 888888"},
};

// 'G' is the light grey that lies under the values. The fields write with "@X75", which has the
// same background 7, so the two have to be changed together.
constexpr Ink kDesign4Legend[] = {
    {'C', 0x30}, {'G', 0x70}, {'g', 0x6E}, {'h', 0x3F}, {'i', 0x3B},
};
// Scrolls like design 3, so its fields too count screen rows from the bottom. The "Handle" row has
// 18 rows after it, which puts it in row 5 once the cursor rests in row 24, and "You are caller #"
// in row 17. The labels fill columns 29 to 40 and the values start in 41; the caller number starts
// in 45 because its label is four columns longer. Adding or removing a row below the box shifts
// every field.
constexpr ArtRow kDesign4Art[] = {
    {"         ·                        *             +    +                     ·",
     "         7                        8             f    e                     7"},
    {"                                          *                                  +",
     "                                          e                                  7"},
    {"                                            ·                ▄▄▄",
     "                                            8                eee"},
    {"        *                                                   ██▀",
     "        8                                                   eee"},
    {"                                              ·             ██▄·",
     "                                              7             eeee"},
    {"                                                             ▀▀▀           ·",
     "                                                             eee           e"},
    {"                                                    ∙       +            ∙",
     "                                                    e       8            e"},
    {"                                                                           +",
     "                                                                           f"},
    {"       ░░▒▒▒░░░                                                   ∙          ·",
     "       88888888                                                   e          e"},
    {"    ░░▒▒▓▓▒▒░░░░                                      *",
     "    888888888888                                      7"},
    {"                                        ∙",
     "                                        f"},
    {"                                *                                ░▒▒░░       ∙",
     "                                e                                88888       8"},
    {"                                                *                          ∙",
     "                                                8                          e"},
    {"                              ∙       *░░▒▒▒▒░░   +",
     "                              8       888888888   8"},
    {"                                   ░░░▒▒▓▓▓▒▒░░░",
     "                                   8888888888888"},
    {"                                 +",
     "                                 f"},
    {"                              ·                  ·",
     "                              e                  7"},
    {"                                                                         +",
     "                                                                         7"},
    {"                             ∙              +",
     "                             7              8"},
    {"                                                                       ·",
     "                                                                       e"},
    {"           ▄",
     "           8"},
    {"         ▄███▄           ╔═══════════════[ Caller Status ]══════════════╗",
     "         ccc44           bbbbbbbbbbbbbbbb3 eeeeee eeeeee 3bbbbbbbbbbbbbbb"},
    {"        ▐█████▌          ║  ──────────────────────────────────────────  ║▒▒▒▒▒▒",
     "        7eeeee8          b  444444444444444444444444444444444444444444  3eeeeee"},
    {"▒▒▒▒▒▒▒ ▐█████▌ ▒▒▒▒▒▒▒▒▒║                                              ║▒▒▒▒▒▒",
     "eeeeeee 7eeeee8 eeeeeeeeeb                                              3eeeeee"},
    {"▒▒▒▒▒▒▒ ▐▀▀▀▀▀▌ ▒▒▒▒▒▒▒▒▒║  Handle......                                ║▒▒▒▒▒▒",
     "eeeeeee 7ggggg8 eeeeeeeeeb  ffffff888888GGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  3eeeeee"},
    {"       ▄▄█████▄▄         ║  User Note...                                ║▒▒▒▒▒▒",
     "       777777888         b  ffff ffff888GGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  3eeeeee"},
    {"       ┬┴┬┴┬┴┬┴┬         ║  Sec. Level..                                ║▒▒▒▒▒▒",
     "       777777777         b  ffff fffff88GGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  3eeeeee"},
    {"         █████           ║  Exp. Date...                                ║",
     "         cc444           b  ffff ffff888GGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  3"},
    {"         █████           ║  Voice Phone.                                ║",
     "         cc444           b  fffff fffff8GGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  3"},
    {"        ███████          ║  Data Phone..                                ║",
     "        ccc4444          b  ffff fffff88GGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  3"},
    {"        ███████          ║  Next Event..                                ║",
     "        fffe788          b  ffff fffff88GGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  3"},
    {"        ███████          ║  Uploads.....                                ║",
     "        fff7788          b  fffffff88888GGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  3"},
    {"        ███████          ║  Downloads...                                ║",
     "        fff7788          b  fffffffff888GGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  3"},
    {"        ███████          ║  On Node #...                                ║",
     "        ccc4444          b  ff ffff f888GGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  3"},
    {"       █████████         ║  Last On.....         at                     ║",
     "       ccc444444         b  ffff ff88888GGGGGGGG ff GGGGGGGGGGGGGGGGGG  3"},
    {"       █████████         ║  Time Left...                                ║",
     "       ccc444444         b  ffff ffff888GGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  3"},
    {"       █████████         ║  You are caller #                            ║",
     "       fff7e7888         b  eee eee eeeeee eGGGGGGGGGGGGGGGGGGGGGGGGGG  3"},
    {"  ▄▓▓▄ █████████  ▄      ║                                              ║",
     "  8888 fff777888  8      b                                              3"},
    {"▄▓▓▒▓  ███▄▄▄███ ▄▓▄     ╚══════════════════════════════════════════════╝",
     "88888  fff666888 888     b33333333333333333333333333333333333333333333333"},
    {"▓▒▓▓▒▓██████████▓▓▒▓▓▄  ▄▄▄▄▄▄     ▄▄▄▄▄▄▄     ▄▄▄▄▄▄     ▄▄▄▄▄▄▄     ▄▄▄▄▄▄",
     "777777cccc666444888888  333333     3333333     333333     3333333     333333"},
    {"▀▓▓▒▓▓▒▓▓▓▒▓▓▓▓▒▓▓▀≈  ~~~~  ≈≈≈≈  ~~~  ≈≈≈≈  ~~~~  ≈≈≈≈  ~~~  ≈≈≈≈  ~~~~  ≈≈≈",
     "7777777777777777777hCCiiiiCChhhhCCiiiCChhhhCCiiiiCChhhhCCiiiCChhhhCCiiiiCChhh"},
    {"  ≈≈≈≈  ~~~  ≈≈≈≈  ~~~~  ≈≈≈≈  ~~~  ≈≈≈≈  ~~~~  ≈≈≈≈  ~~~  ≈≈≈≈  ~~~   ≈≈≈  ~~~",
     "CChhhhCCiiiCChhhhCCiiiiCChhhhCCiiiCChhhhCCiiiiCChhhhCCiiiCChhhhCCiiiCCChhhCCiii"},
    {"",
     ""},
};

// Design 1: values in red on light grey.
constexpr StatField kDesign1Fields[] = {
    {6, 49, "@X74@USER@"},        {7, 52, "@X74@CITY@"},       {8, 53, "@X74@HOMEPHONE@"},
    {9, 52, "@X74@TIMELEFT@"},    {10, 53, "@X74@SECURITY@"},  {11, 52, "@X74@EXPDATE@"},
    {12, 52, "@X74$NODE$"},       {17, 50, "@X74@UPFILES@"},   {18, 52, "@X74@DLFILES@"},
    {19, 50, "@X74@LASTDATEON@"}, {19, 62, "@X74@LASTTIMEON@"}, {20, 53, "@X74@EVENT@"},
};

// Design 2: values in blue on light grey, all at column 54.
constexpr StatField kDesign2Fields[] = {
    {5, 54, "@X71@USER@"},       {6, 54, "@X71@CITY@"},      {7, 54, "@X71@DATAPHONE@"},
    {8, 54, "@X71@HOMEPHONE@"},  {9, 54, "@X71@TIMELEFT@"},  {10, 54, "@X71@EVENT@"},
    {11, 54, "@X71@NUMTIMESON@"}, {12, 54, "@X71@UPBYTES@"},  {13, 54, "@X71@UPFILES@"},
    {14, 54, "@X71@DLBYTES@"},   {15, 54, "@X71@DLFILES@"},  {16, 54, "@X71@SECURITY@"},
    {17, 54, "@X71$NODE$"},
};

// Design 3: light blue on black, down the left column, then the right.
constexpr StatField kDesign3Fields[] = {
    {15, 17, "@X09@USER@"},      {16, 17, "@X09@CITY@"},      {17, 17, "@X09@SECURITY@"},
    {18, 17, "@X09@DATAPHONE@"}, {19, 17, "@X09@HOMEPHONE@"}, {20, 17, "@X09@EVENT@"},
    {21, 17, "@X09@NUMTIMESON@"},
    {15, 51, "@X09@EXPDATE@"},   {16, 51, "@X09$NODE$"},      {17, 51, "@X09@UPFILES@"},
    {18, 51, "@X09@DLFILES@"},   {19, 51, "@X09@TIMELEFT@"},  {20, 51, "@X09@LASTDATEON@"},
    {21, 51, "@X09@LASTTIMEON@"},
};
// Design 3's labels, left and right, on the rows of its fields.
constexpr std::string_view kDesign3Labels[][2] = {
    {"Handle", "Exp. Date"},     {"User Note", "Node Number"}, {"Main Level", "Uploads"},
    {"Data Phone", "Downloads"}, {"Voice Phone", "Time Left"}, {"Next Event", "Last Call"},
    {"Times On", "Last At"},
};

// Design 4: magenta on light grey.
constexpr StatField kDesign4Fields[] = {
    {5, 41, "@X75@USER@"},       {6, 41, "@X75@CITY@"},       {7, 41, "@X75@SECURITY@"},
    {8, 41, "@X75@EXPDATE@"},    {9, 41, "@X75@HOMEPHONE@"},  {10, 41, "@X75@DATAPHONE@"},
    {11, 41, "@X75@EVENT@"},     {12, 41, "@X75@UPFILES@"},   {13, 41, "@X75@DLFILES@"},
    {14, 41, "@X75$NODE$"},      {15, 41, "@X75@LASTDATEON@"}, {15, 53, "@X75@LASTTIMEON@"},
    {16, 41, "@X75@TIMELEFT@"},  {17, 45, "@X75@NUMCALLS@"},
};
// clang-format on

// A label of design 3: its first letter plain, the rest bold, then middle
// dots in dark grey to 13 columns.
std::string design3_label(std::string_view label) {
  // Converted once and kept: the dot is two bytes in the source but has to be one byte, and one
  // column, on the caller's screen.
  static const std::string dot = cp437("·");
  // The label needs at least one letter, as substr(1) throws on an empty one. The leading reset
  // makes each label independent of the colour before it. Bold stays on when the foreground turns
  // black, and bold black is what shows as dark grey.
  std::string s = "\x1b[0m" + std::string(label.substr(0, 1)) + "\x1b[1m" +
                  std::string(label.substr(1)) + "\x1b[30m";
  // Counts from the label's own length, so the colour sequences take no columns. "Handle" gets 7
  // dots and "Voice Phone" gets 2; a label of 13 letters or more would get none and push what
  // follows to the right.
  for (size_t n = label.size(); n < 13; ++n) s += dot;
  return s;
}

// One AnsiArt serves all the rows, so the colour carries over from line to line. Sending a line
// alone or out of order would show it in whatever colour the terminal happens to have.
std::vector<std::string> art_lines(std::span<const ArtRow> rows, std::span<const Ink> legend) {
  AnsiArt art(legend);
  std::vector<std::string> lines;
  for (const ArtRow& row : rows) lines.push_back(art.line(row));
  return lines;
}

// Builds the lines on the first call and returns the same vector from then on. The order is
// picture, labels, one blank line and foot, and the rows of kDesign3Fields depend on it.
const std::vector<std::string>& design3_artwork() {
  static const std::vector<std::string> lines = [] {
    AnsiArt art(kDesign3Legend);
    std::vector<std::string> v;
    for (const ArtRow& row : kDesign3Art) v.push_back(art.line(row));
    // Three blanks and a 13-column label end in column 16, so the left value starts in column 17.
    // The cursor then moves 21 columns on and the right label fills columns 38 to 50, which puts
    // the right value in column 51. These are the two columns in kDesign3Fields. The gap is a
    // cursor move and not blanks, so it paints nothing.
    for (const auto& pair : kDesign3Labels)
      v.push_back("   " + design3_label(pair[0]) + "\x1b[21C" + design3_label(pair[1]));
    // The labels set colours that AnsiArt did not see. Without this the foot could leave out a
    // sequence it needs, because the colour remembered is still that of the last picture row.
    // After it, the first visible cell of the foot starts with a full reset.
    art.forget();
    v.push_back(" ");
    for (const ArtRow& row : kDesign3FootArt) v.push_back(art.line(row));
    return v;
  }();
  return lines;
}

}  // namespace

// Everything here is built on the first call, whatever number is asked for, and lives until the
// program ends, so a caller may keep the pointer and must not free it. Numbers run from 1 to 4,
// and any other gives null, which the caller has to check.
const StatDesign* stat_design(int number) {
  static const std::vector<std::string> art1 = art_lines(kDesign1Art, kDesign1Legend);
  static const std::vector<std::string> art2 = art_lines(kDesign2Art, kDesign2Legend);
  static const std::vector<std::string> art4 = art_lines(kDesign4Art, kDesign4Legend);
  // The position in this list is the design number less one. Each entry must pair the lines with
  // the fields laid out for them, as nothing checks that the two agree.
  static const StatDesign designs[] = {
      {art1, kDesign1Fields, true, false},
      {art2, kDesign2Fields, true, true},
      {design3_artwork(), kDesign3Fields, false, true},
      {art4, kDesign4Fields, true, false},
  };
  if (number < 1 || number > 4) return nullptr;
  return &designs[number - 1];
}

// A digit or a letter from a to f is a colour on black, read as one hex digit: '7' is 0x07 and 'b'
// is 0x0B. Other keys go to the legend, where the first match wins. A key found nowhere, the blank
// among them, gives light grey on black; this is why blanks in a row of keys can stand for empty
// cells.
uint8_t AnsiArt::attribute_of(char key) const {
  if (key >= '0' && key <= '9') return static_cast<uint8_t>(key - '0');
  if (key >= 'a' && key <= 'f') return static_cast<uint8_t>(key - 'a' + 10);
  for (const Ink& ink : legend_)
    if (ink.key == key) return ink.attribute;
  return 0x07;
}

// Appends the shortest change this class knows from the current colour to the wanted one and
// records it. With red on light grey already set, a change to blue on light grey sends only the
// new foreground. All colour changes of AnsiArt must come through here, or current_ no longer
// matches the terminal.
void AnsiArt::set_colour(std::string& out, uint8_t want) {
  // The blink bit is dropped, so that current_ only holds colours that were really sent.
  want &= 0x7F;
  bool bold = known_ && (current_ & 0x08);
  // The value -1 matches no colour, so an unknown colour cannot be mistaken for one already set.
  int fg = known_ ? (current_ & 0x07) : -1;
  int bg = known_ ? background(current_) : -1;
  std::string params;
  auto add = [&](int p) {
    if (!params.empty()) params += ';';
    params += std::to_string(p);
  };
  // Bold can be added but is taken off here only by a full reset, which also sets light grey on
  // black. The working values follow it, so that just the differences from there are added. Going
  // from 0x1F to 0x17 gives the parameters 0 and 44: the foreground is right after the reset, but
  // the blue background has to be set again.
  if (!known_ || (bold && !(want & 0x08))) {
    add(0);
    bold = false, fg = 7, bg = 0;
  }
  if ((want & 0x08) && !bold) add(1);
  // Only the low three bits choose the colour, as the fourth was dealt with as bold. The PC and
  // ANSI orders differ, so the number goes through the table: blue is 1 on the PC and 4 in ANSI,
  // hence 34 for text and 44 for a background.
  if ((want & 0x07) != fg) add(30 + kPcAnsiColour[want & 0x07]);
  if (background(want) != bg) add(40 + kPcAnsiColour[background(want)]);
  // With no change nothing may be sent, since a sequence with no parameters counts as a reset and
  // would wipe the colour.
  if (!params.empty()) out += std::string(1, kEsc) + "[" + params + "m";
  current_ = want;
  known_ = true;
}

// Converts one row into bytes for the terminal and leaves the cursor after its last visible cell,
// with no line end. It reads and updates the remembered colour, so the result depends on the rows
// converted before. Colours are set as late as possible, when a cell really shows a difference.
std::string AnsiArt::line(const ArtRow& row) {
  // Converted first, so that one index fits both the glyphs and the keys.
  const std::string glyphs = cp437(row.glyphs);
  // The shorter string sets the width: a glyph without a key, or a key without a glyph, is left
  // out.
  const size_t n = std::min(glyphs.size(), row.inks.size());
  // A cell is blank when it shows nothing but black, whatever its unseen colour. A space keyed as
  // light grey is not blank: its background has to be painted.
  auto blank = [&](size_t i) {
    auto ch = static_cast<uint8_t>(glyphs[i]);
    uint8_t a = attribute_of(row.inks[i]);
    if (ch == 0xDB) return foreground(a) == 0;  // a full block in black
    return (ch == ' ' || ch == 0) && background(a) == 0;
  };
  // Blank cells at the right are dropped, so a row without visible cells costs no bytes. This
  // relies on the screen row being empty already.
  size_t end = n;
  while (end > 0 && blank(end - 1)) --end;

  std::string out;
  for (size_t i = 0; i < end;) {
    if (blank(i)) {
      size_t j = i;
      while (j < end && blank(j)) ++j;
      size_t run = j - i;
      // A cursor move such as ESC [ 5 C takes at least four bytes, so up to three blanks are
      // cheaper as spaces. Spaces are right only when the background is known to be black. On any
      // other background even a single blank becomes a move, which saves a colour change but
      // leaves the cell as it was, so the art counts on a cleared screen.
      if (known_ && background(current_) == 0 && run < 4)
        out.append(run, ' ');
      else
        out += std::string(1, kEsc) + "[" + std::to_string(run) + "C";
      i = j;
      continue;
    }
    auto ch = static_cast<uint8_t>(glyphs[i]);
    uint8_t a = attribute_of(row.inks[i]);
    // Keeps the current foreground and takes over just the background. After 0x74 a blue space
    // keyed 0x10 makes the colour 0x14 and sends only the background; going to 0x10 exactly would
    // send a foreground that nobody sees. Keeping the bold bit also avoids a reset between bold
    // letters.
    if (ch == ' ') {
      // Only the background shows.
      if (!known_ || background(current_) != background(a))
        set_colour(out, known_ ? static_cast<uint8_t>((current_ & 0x0F) | (a & 0x70)) : a);
    } else if (ch == 0xDB) {
      // Only the foreground shows.
      if (!known_ || foreground(current_) != foreground(a))
        set_colour(out, known_ ? static_cast<uint8_t>((current_ & 0x70) | foreground(a)) : a);
    } else if (!known_ || current_ != a) {
      // Other glyphs show both colours, so the whole attribute has to match. In the title row of
      // design 1 the spaces set the grey background, and each square then sends only its own
      // foreground.
      set_colour(out, a);
    }
    out += static_cast<char>(ch);
    ++i;
  }
  // A line end that scrolls fills the new row in the current background.
  if (known_ && background(current_) != 0) set_colour(out, foreground(current_));
  // A line thus ends on a black background with its foreground kept. A water row of design 4
  // ending in 0x3B leaves 0x0B: only the background is sent, and the next line can build on the
  // light cyan.
  return out;
}

}  // namespace wn
