// One radio's work for a verb, in this process and without the screen: the model check of the
// menu commands (a question it would ask is answered by --force), then the blocks: a read, a
// backup read and a write, a read-back compared with the file; or, for identify, the model check
// alone. The outcome is a plain record, so a fleet's process can hand it to the parent whole.
#pragma once
#include <csignal>
#include <cstdint>
#include <string>

#include "core/model_table.h"
#include "core/radio_image.h"
#include "core/sha256.h"
#include "radio/protocol.h"

// The stages of a radio's work, in the order they come.
enum RadioStage : int16_t {
  STAGE_CHECK = 0,   // the link opened, the radio identified and judged
  STAGE_BACKUP = 1,  // write --backup: the radio's old image read
  STAGE_WRITE = 2,   // the file's image written, 0x000..0x3D7
  STAGE_VERIFY = 3,  // 0x000..0x3D7 read back and compared
  STAGE_READ = 4,    // read: the radio's image, 0x000..0x3FF
  STAGE_END = 5,     // finished
};

constexpr int RADIO_TEXT_SIZE = 320;                         // bytes of a text of the outcome
constexpr int RADIO_VERIFY_BLOCKS = RADIO_WRITE_LENGTH / 8;  // blocks a verify compares (123)

// What one radio is to do.
struct RadioJob {
  int16_t verb;                 // VERB_READ, VERB_WRITE, VERB_VERIFY or VERB_IDENTIFY
  std::string port;             // the port: a device path or a network port
  RadioImage file;              // write, verify: the image of the data file
  std::string output;           // read: the data file to write, or a directory for a new name
  bool outputIsDirectory;       // output names a directory
  std::string backupDirectory;  // write: where the old image is kept ("" no backup)
  bool verify;                  // write: read back and compare
  bool force;                   // write, verify: also a radio of another model or band
  void (*progress)(int16_t stage, int16_t done, int16_t total);  // after each block (bytes); may be null
};

// How it ended.
struct RadioOutcome {
  int16_t exitCode;             // an EXIT_* code for this radio
  int16_t stage;                // the stage it ended in (STAGE_END when done)
  int16_t blocks;               // blocks moved in that stage (all of them when done)
  int16_t bytes;                // bytes the SHA-256 covers; 0 none
  char model[MODEL_NAME_SIZE];  // the radio's model ("" when it never identified)
  bool identified;              // the radio answered its identification
  // The identification as the radio gave it (the model block read backwards), and the model block
  // the model and band are told by: the identification's own, or the one a radio with the generic
  // identification holds (in image order, 0x3D0..0x3D7).
  uint8_t identification[IDENTIFICATION_LENGTH];
  uint8_t modelBlock[MODEL_BLOCK_SIZE];
  // The image read (read), written (write) or read back (verify, write --verify): what the radio
  // holds as far as this work knows.
  char sha256[SHA256_HEX_SIZE];
  char fileSha256[SHA256_HEX_SIZE];        // write, verify: of the file's 0x000..0x3D7
  char backupSha256[SHA256_HEX_SIZE];      // write --backup: of the backup's image ("" none)
  char reason[RADIO_TEXT_SIZE];            // why it failed or what differs; "" when done
  char backupFile[RADIO_TEXT_SIZE];        // the backup kept ("" none)
  char outputFile[RADIO_TEXT_SIZE];        // read: the data file written ("" none)
  int32_t durationMs;                      // from the port's opening to its close
  bool processLost;                        // a fleet's: its process ended without telling this record
  int16_t differingCount;                  // blocks the read-back found different
  int16_t differing[RADIO_VERIFY_BLOCKS];  // their addresses
  uint8_t readBack[RADIO_WRITE_LENGTH];    // what the read-back read, 0x000..0x3D7
};

// Why the work is asked to stop (radioJobStopRequested).
constexpr sig_atomic_t RADIO_STOP_NONE = 0;
constexpr sig_atomic_t RADIO_STOP_INTERRUPT = 1;  // SIGINT, SIGTERM, SIGQUIT: after the current block
// SIGHUP, or the parent gone: nobody is there to see a radio left half written, so a write that
// has begun sending blocks is finished first; anything else stops after the current block.
constexpr sig_atomic_t RADIO_STOP_HANG_UP = 2;

// Set by a signal handler (a RADIO_STOP_* value): the work stops as it says, the port is given back.
extern volatile sig_atomic_t radioJobStopRequested;

void runRadioJob(const RadioJob& job, RadioOutcome* out);  // the whole work; the link closed at its end
const char* radioResultWord(int exitCode);                 // "done", "differs", "link failure", ...
const char* radioStageName(int16_t stage);                 // "identify", "backup", "write", ...
// The band label of a model block (image order), as the band table names its band byte.
void modelBlockBandLabel(const uint8_t* block, char* out);  // out >= BAND_LABEL_SIZE bytes
void modelBlockModelName(const uint8_t* block, char* out);  // out >= MODEL_NAME_SIZE bytes
// An identification's model ID as text (an unprintable byte as '?'), and in words with the band
// byte that follows it: "ID P1508, band byte F0".
constexpr int RADIO_MODEL_ID_BYTES = 5;
constexpr int RADIO_MODEL_ID_TEXT_SIZE = RADIO_MODEL_ID_BYTES + 1;
void radioModelIdText(const uint8_t* id, char out[RADIO_MODEL_ID_TEXT_SIZE]);
std::string radioModelIdWords(const uint8_t* id);
