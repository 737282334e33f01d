// The one table of the script's commands. A new command is one row here, its parse and run steps
// (script_parser.cpp, script_actions.cpp or script_queries.cpp), and its row in
// docs/automation.md, which a test holds to this table.
#include <iterator>

#include "app/script_words.h"

namespace app {

namespace {

using N = ScriptNeeds;
// Marks a row the page may run. The commands that change saved preferences carry it too: set pref
// and delete pref go through the preferences store, while write file puts a named file in the data
// directory and does not.
constexpr bool kPage = true;     // the browser page runs it
// Carried by quit, relaunch and write file. A row that leaves the last column out gets false as
// well, so a forgotten flag keeps the command off the page.
constexpr bool kNoPage = false;  // the page refuses it: it has no process to end or files to write

// The columns of a row depend on each other. Run reads its arguments with std::get, so parse must
// store the very type that run asks for: ParseWait, ParseClock and ParseRelaunch all store
// SecondsArgs, for instance, and a mismatch throws. RunTap and its like use the context's object
// without a check, so they need N::Object and a parse step that fills the target. RunCall uses the
// scene the same way and needs N::Scene. Quit, relaunch and ad skip ask for no scene, so they can
// run after the game has quit; RunQuit and RunAdSkip then report the refusal themselves.
constexpr ScriptCommandRow kCommands[] = {
    // word          usage                                   needs      parse            run            page
    // time
    {"frames",      "frames N [DT]",                         N::Scene,  ParseFrames,     RunFrames,     kPage},
    {"wait",        "wait SECONDS",                          N::Scene,  ParseWait,       RunWait,       kPage},
    {"clock",       "clock +SECONDS",                        N::Save,   ParseClock,      RunClock,      kPage},
    // input
    {"tap",         "tap TARGET",                            N::Object, ParseTargetOnly, RunTap,        kPage},
    {"click",       "click TARGET",                          N::Object, ParseTargetOnly, RunClick,      kPage},
    {"drag",        "drag TARGET DX...",                     N::Object, ParseDrag,       RunDrag,       kPage},
    {"type",        "type TARGET TEXT",                      N::Object, ParseType,       RunType,       kPage},
    {"scroll",      "scroll TARGET DY",                      N::Object, ParseScroll,     RunScroll,     kPage},
    {"key",         "key NAME",                              N::Scene,  ParseName,       RunKey,        kPage},
    {"call",        "call Class.Operation [ARG]",            N::Scene,  ParseCall,       RunCall,       kPage},
    {"repeat",      "repeat N COMMAND",                      N::Save,   ParseRepeat,     RunRepeat,     kPage},
    // the process
    {"pause",       "pause",                                 N::Scene,  ParseNoArgs,     RunPause,      kPage},
    {"resume",      "resume",                                N::Scene,  ParseNoArgs,     RunResume,     kPage},
    {"quit",        "quit",                                  N::Save,   ParseNoArgs,     RunQuit,       kNoPage},
    {"relaunch",    "relaunch [SECONDS]",                    N::Save,   ParseRelaunch,   RunRelaunch,   kNoPage},
    {"seed",        "seed N",                                N::Save,   ParseSeed,       RunSeed,       kPage},
    {"ads",         "ads off|answer|local",                  N::Save,   ParseAds,        RunAds,        kPage},
    {"ad skip",     "ad skip",                               N::Save,   ParseAd,         RunAdSkip,     kPage},
    // queries
    {"text",        "text TARGET",                           N::Object, ParseTargetOnly, RunText,       kPage},
    {"active",      "active TARGET",                         N::Object, ParseTargetOnly, RunActive,     kPage},
    {"enabled",     "enabled TARGET",                        N::Object, ParseTargetOnly, RunEnabled,    kPage},
    {"colour",      "colour TARGET",                         N::Object, ParseTargetOnly, RunColour,     kPage},
    {"picture",     "picture TARGET",                        N::Object, ParseTargetOnly, RunPicture,    kPage},
    {"slider",      "slider TARGET",                         N::Object, ParseTargetOnly, RunSlider,     kPage},
    {"rect",        "rect TARGET",                           N::Object, ParseTargetOnly, RunRect,       kPage},
    {"sound",       "sound TARGET",                          N::Object, ParseTargetOnly, RunSound,      kPage},
    {"animation",   "animation TARGET",                      N::Object, ParseTargetOnly, RunAnimation,  kPage},
    {"ad",          "ad",                                    N::Save,   ParseAd,         RunAd,         kPage},
    {"hit",         "hit TARGET",                            N::Object, ParseTargetOnly, RunHit,        kPage},
    {"pref",        "pref KEY",                              N::Save,   ParseName,       RunPref,       kPage},
    {"file",        "file NAME",                             N::Save,   ParseName,       RunFile,       kPage},
    {"tree",        "tree",                                  N::Scene,  ParseNoArgs,     RunTree,       kPage},
    {"log",         "log [clear]",                           N::Save,   ParseLog,        RunLog,        kPage},
    // saved state
    {"set pref",    "set pref KEY int|float|text VALUE",     N::Save,   ParseSetPref,    RunSetPref,    kPage},
    {"delete pref", "delete pref KEY",                       N::Save,   ParseDeletePref, RunDeletePref, kPage},
    {"write file",  "write file NAME TEXT",                  N::Save,   ParseWriteFile,  RunWriteFile,  kNoPage},
};

}  // namespace

// The array lives as long as the program, so the row pointers that FindRow takes from this span
// stay valid in each parsed command, however long a script is kept. The span takes its length from
// the array, so a new row needs no count changed elsewhere.
std::span<const ScriptCommandRow> ScriptCommandTable() { return kCommands; }

}  // namespace app
