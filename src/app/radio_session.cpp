// One radio's work for a verb: its link opened on the job's port, the model check, the stages
// of a read, a write and a read-back (or the model check alone, for identify), and the outcome's
// texts.
#include "app/radio_session.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/exit_codes.h"
#include "app/verb_files.h"
#include "app/verb_options.h"
#include "platform/pc_clock.h"
#include "platform/serial_device.h"
#include "radio/block_transfer.h"
#include "radio/model_check.h"
#include "radio/protocol.h"
#include "radio/radio_link.h"
#include "radio/serial_link.h"

volatile sig_atomic_t radioJobStopRequested = RADIO_STOP_NONE;

// The work in progress, for the block loops' progress call.
struct RadioSessionState {
  // Borrowed from the caller of runRadioJob and null between jobs; enterStage and blockProgress
  // use it without a check.
  const RadioJob* job;  // the job running
  int16_t stage;        // its stage
  int16_t blocks;       // blocks moved in that stage
};

static RadioSessionState session = {nullptr, STAGE_CHECK, 0};

const char* radioResultWord(int exitCode) {
  switch (exitCode) {
    case EXIT_DONE:
      return "done";
    case EXIT_DIFFERENT:
      return "differs";
    case EXIT_LINK:
      return "link failure";
    case EXIT_WRONG_MODEL:
      return "wrong model";
    case EXIT_FILE:
      return "file error";
    case EXIT_STOPPED:
      return "interrupted";
    default:
      return "failed";
  }
}

const char* radioStageName(int16_t stage) {
  // The order must follow the values of RadioStage, which index this table.
  static const char* const NAMES[] = {"identify", "backup", "write", "verify", "read", "end"};
  return stage >= STAGE_CHECK && stage <= STAGE_END ? NAMES[stage] : "";
}

// The attribute lets the compiler check the arguments against the format. The field must hold
// RADIO_TEXT_SIZE bytes; a longer text is cut and still terminated.
static void setText(char* field, const char* format, ...) __attribute__((format(printf, 2, 3)));
static void setText(char* field, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(field, RADIO_TEXT_SIZE, format, args);
  va_end(args);
}

static void enterStage(int16_t stage, int16_t total) {
  session.stage = stage;
  session.blocks = 0;
  if (session.job->progress) session.job->progress(stage, 0, total);
}

// The work stops here: on an interrupt; on a hang-up unless a write is sending its blocks.
static bool stopAsked() {
  if (radioJobStopRequested == RADIO_STOP_INTERRUPT) return true;
  return radioJobStopRequested == RADIO_STOP_HANG_UP && session.stage != STAGE_WRITE;
}

static const char* stopCause() {
  return radioJobStopRequested == RADIO_STOP_HANG_UP ? "hung up (the terminal closed or the parent ended)"
                                                     : "interrupted";
}

static int16_t blockProgress(int16_t total, int16_t address) {
  session.blocks = static_cast<int16_t>(address / BLOCK_LENGTH + 1);
  if (session.job->progress)
    session.job->progress(session.stage, static_cast<int16_t>(address + BLOCK_LENGTH), total);
  return stopAsked() ? 1 : 0;
}

void radioModelIdText(const uint8_t* id, char out[RADIO_MODEL_ID_TEXT_SIZE]) {
  for (int i = 0; i < RADIO_MODEL_ID_BYTES; ++i)
    out[i] = id[i] >= 0x20 && id[i] < 0x7F ? static_cast<char>(id[i]) : '?';
  out[RADIO_MODEL_ID_BYTES] = '\0';
}

std::string radioModelIdWords(const uint8_t* id) {
  char idText[RADIO_MODEL_ID_TEXT_SIZE], text[RADIO_TEXT_SIZE];
  radioModelIdText(id, idText);
  std::snprintf(text, sizeof text, "ID %s, band byte %02X", idText, id[RADIO_MODEL_ID_BYTES]);
  return text;
}

// An image whose model block is `block` (image order), every other byte erased.
static RadioImage imageOfModelBlock(const uint8_t* block) {
  RadioImage image;
  std::memset(image.bytes, 0xFF, sizeof image.bytes);
  std::memcpy(image.bytes + MODEL_BLOCK_OFFSET, block, MODEL_BLOCK_SIZE);
  return image;
}

void modelBlockBandLabel(const uint8_t* block, char* out) {
  bandLabel(imageOfModelBlock(block), out);
}

void modelBlockModelName(const uint8_t* block, char* out) {
  modelName(imageOfModelBlock(block), out);
}

// The model block of an identification: the reply read backwards.
static void blockOfIdentification(const uint8_t* id, uint8_t* block) {
  for (int i = 0; i < IDENTIFICATION_LENGTH; ++i) block[MODEL_BLOCK_SIZE - 1 - i] = id[i];
}

// "RV-4470 on VHF 1: 150 - 174 MHz (ID P1508, band byte F0)": a model block's model and band in
// words, and the identification's bytes they come from.
static std::string modelAndBandWords(const uint8_t* block, const uint8_t* id) {
  char name[MODEL_NAME_SIZE], band[BAND_LABEL_SIZE], text[RADIO_TEXT_SIZE];
  modelBlockModelName(block, name);
  modelBlockBandLabel(block, band);
  std::snprintf(text, sizeof text, "%s on %s (%s)", name, band, radioModelIdWords(id).c_str());
  return text;
}

// The host's reason for a failure without the port in front, which the summary and the message
// name already.
static const char* hostReason(const RadioJob& job) {
  return serialDeviceErrorWithout(job.port.c_str());
}

// A link failure: the host's reason when it had one (a device that is missing, busy or went
// away, a connection refused or lost), else that the radio did not answer or answered wrongly.
static void linkFailure(const RadioLink& link, const RadioJob& job, RadioOutcome* out, const char* what) {
  out->exitCode = EXIT_LINK;
  if (serialDeviceError[0] != '\0')
    setText(out->reason, "%s%s%s", what ? what : "", what ? ": " : "", hostReason(job));
  else if (what != nullptr)
    setText(out->reason, "%s: %s", what, replyFailureText(link));
  else
    setText(out->reason, "%s",
            link.wrongReply ? "the radio answered the identification with a wrong reply"
                            : "the radio did not answer the identification");
}

static void blockFailure(const RadioLink& link, RadioOutcome* out, const char* what, int16_t address,
                         const char* after) {
  char where[RADIO_TEXT_SIZE];
  std::snprintf(where, sizeof where, "the %s stopped at block 0x%03X", what, static_cast<unsigned>(address));
  linkFailure(link, *session.job, out, where);
  if (after[0] != '\0') {
    const size_t used = std::strlen(out->reason);
    std::snprintf(out->reason + used, RADIO_TEXT_SIZE - used, "; %s", after);
  }
}

static bool stopped(RadioOutcome* out, const char* what) {
  if (!stopAsked()) return false;
  out->exitCode = EXIT_STOPPED;
  setText(out->reason, "%s during the %s after %d blocks", stopCause(), what, session.blocks);
  return true;
}

static void digest(RadioOutcome* out, const uint8_t* bytes, int16_t length) {
  // For a finished job runRadioJob also derives the block count from the length kept here.
  sha256Hex(bytes, static_cast<size_t>(length), out->sha256);
  out->bytes = length;
}

// The identification the model check got, and the model block its model and band come from.
static void keepIdentification(const RadioLink& link, RadioOutcome* out) {
  const uint8_t* reply = link.identificationReply.bytes;
  out->identified = true;
  std::memcpy(out->identification, reply, IDENTIFICATION_LENGTH);
  const bool storedRead = std::memcmp(reply, GENERIC_RADIO_ID, 5) == 0 &&
                          std::any_of(link.storedModelBlock, link.storedModelBlock + MODEL_BLOCK_SIZE,
                                      [](uint8_t b) { return b != 0xFF; });
  if (storedRead)
    std::memcpy(out->modelBlock, link.storedModelBlock, MODEL_BLOCK_SIZE);
  else
    blockOfIdentification(reply, out->modelBlock);
  modelBlockModelName(out->modelBlock, out->model);
}

// The model check on the open link: true when the work may go on. Identify asks what a read asks.
static bool checkModel(RadioLink& link, const RadioJob& job, RadioOutcome* out) {
  uint8_t expected[IDENTIFICATION_LENGTH] = {};
  const bool writes = job.verb == VERB_WRITE || job.verb == VERB_VERIFY;
  if (writes) expectedIdentification(job.file, expected);
  int16_t result = runModelCheck(link, writes ? CHECK_WRITE : CHECK_READ, expected);
  if (result == LINK_FAILED) {
    linkFailure(link, job, out, nullptr);
    return false;
  }
  keepIdentification(link, out);
  const uint8_t* reply = link.identificationReply.bytes;
  char radioId[RADIO_MODEL_ID_TEXT_SIZE];
  radioModelIdText(reply, radioId);
  if (result == WRONG_RADIO_TYPE) {
    out->exitCode = EXIT_WRONG_MODEL;
    char band[BAND_LABEL_SIZE];
    modelBlockBandLabel(out->modelBlock, band);
    setText(out->reason, "the radio's model ID %s on %s (band byte %02X) is none this program reads", radioId,
            band, reply[RADIO_MODEL_ID_BYTES]);
    return false;
  }
  if (result == MODEL_TYPE_NONE) {
    out->exitCode = EXIT_WRONG_MODEL;
    setText(out->reason, "the radio gives the ID %s and its stored model is none this program reads",
            radioId);
    return false;
  }
  if (result == MODEL_WRITE_WARNING && !job.force) {
    uint8_t fileBlock[MODEL_BLOCK_SIZE];
    blockOfIdentification(expected, fileBlock);
    out->exitCode = EXIT_WRONG_MODEL;
    setText(out->reason, "Model type is wrong: the radio is %s, the file %s; %s (--force %s anyway)",
            modelAndBandWords(out->modelBlock, reply).c_str(), modelAndBandWords(fileBlock, expected).c_str(),
            job.verb == VERB_WRITE ? "nothing was written" : "nothing was compared",
            job.verb == VERB_WRITE ? "writes it" : "compares it");
    return false;
  }
  return !stopped(out, "identification");
}

static bool readWholeImage(RadioLink& link, RadioImage* image, int16_t stage, const char* what,
                           const char* after, RadioOutcome* out) {
  enterStage(stage, IMAGE_SIZE);
  int16_t failedAt = 0;
  int16_t result = readImageBlocks(link, image, IMAGE_SIZE, blockProgress, &failedAt);
  if (result == BLOCKS_FAILED) blockFailure(link, out, what, failedAt, after);
  if (result == BLOCKS_STOPPED) stopped(out, what);
  return result == BLOCKS_DONE;
}

static void keepRead(const RadioJob& job, const RadioImage& image, RadioOutcome* out) {
  std::string path = job.output, reason;
  int result;
  if (job.outputIsDirectory) {
    DosDateTime now;
    getDosDateTime(&now);
    result = verbKeepNewDataFile(job.output, image, now, &path, &reason);
  } else {
    result = verbWriteDataFile(job.output, image, &reason);
  }
  if (result != EXIT_DONE) {
    out->exitCode = EXIT_FILE;
    setText(out->reason, "the radio was read, but %s", reason.c_str());
    return;
  }
  setText(out->outputFile, "%s", path == "-" ? VERB_STANDARD_OUTPUT : path.c_str());
}

static bool keepBackup(RadioLink& link, const RadioJob& job, RadioOutcome* out) {
  RadioImage old;
  if (!readWholeImage(link, &old, STAGE_BACKUP, "backup read", "nothing was written", out)) return false;
  DosDateTime now;
  getDosDateTime(&now);
  std::string path, reason;
  if (verbKeepNewDataFile(job.backupDirectory, old, now, &path, &reason) != EXIT_DONE) {
    out->exitCode = EXIT_FILE;
    setText(out->reason, "the backup could not be kept: %s; nothing was written", reason.c_str());
    return false;
  }
  setText(out->backupFile, "%s", path.c_str());
  sha256Hex(old.bytes, IMAGE_SIZE, out->backupSha256);
  return true;
}

static bool writeFile(RadioLink& link, const RadioJob& job, RadioOutcome* out) {
  enterStage(STAGE_WRITE, RADIO_WRITE_LENGTH);
  int16_t failedAt = 0;
  int16_t result = writeImageBlocks(link, job.file, RADIO_WRITE_LENGTH, blockProgress, &failedAt);
  if (result == BLOCKS_FAILED)
    blockFailure(link, out, "write", failedAt, "the radio may hold a partly written image");
  if (result == BLOCKS_STOPPED && stopped(out, "write")) {
    const size_t used = std::strlen(out->reason);
    std::snprintf(out->reason + used, RADIO_TEXT_SIZE - used, "; the radio may hold a partly written image");
  }
  if (result != BLOCKS_DONE) return false;
  digest(out, job.file.bytes, RADIO_WRITE_LENGTH);
  return true;
}

// Read 0x000..0x3D7 back and compare it with the file, block by block.
static void compareWithFile(RadioLink& link, const RadioJob& job, RadioOutcome* out) {
  enterStage(STAGE_VERIFY, RADIO_WRITE_LENGTH);
  RadioImage back;
  std::memset(back.bytes, 0xFF, sizeof back.bytes);
  int16_t failedAt = 0;
  int16_t result = readImageBlocks(link, &back, RADIO_WRITE_LENGTH, blockProgress, &failedAt);
  if (result == BLOCKS_FAILED) {
    blockFailure(link, out, "read-back", failedAt, "");
    return;
  }
  if (result == BLOCKS_STOPPED) {
    stopped(out, "read-back");
    return;
  }
  std::memcpy(out->readBack, back.bytes, RADIO_WRITE_LENGTH);
  // What the radio holds: for a write read back, the write's own fingerprint gives way to it.
  digest(out, back.bytes, RADIO_WRITE_LENGTH);
  out->differingCount = 0;
  for (int16_t address = 0; address < RADIO_WRITE_LENGTH;
       address = static_cast<int16_t>(address + BLOCK_LENGTH))
    if (std::memcmp(back.bytes + address, job.file.bytes + address, BLOCK_LENGTH) != 0)
      out->differing[out->differingCount++] = address;
  if (out->differingCount == 0) return;
  out->exitCode = EXIT_DIFFERENT;
  int used = std::snprintf(out->reason, RADIO_TEXT_SIZE, "%d block%s differ%s:", out->differingCount,
                           out->differingCount == 1 ? "" : "s", out->differingCount == 1 ? "s" : "");
  for (int16_t i = 0; i < out->differingCount && used < RADIO_TEXT_SIZE - 12; ++i)
    used += std::snprintf(out->reason + used, static_cast<size_t>(RADIO_TEXT_SIZE - used), " 0x%03X",
                          static_cast<unsigned>(out->differing[i]));
}

static void runStages(RadioLink& link, const RadioJob& job, RadioOutcome* out) {
  if (!checkModel(link, job, out) || job.verb == VERB_IDENTIFY) return;
  if (job.verb == VERB_READ) {
    RadioImage image;
    if (!readWholeImage(link, &image, STAGE_READ, "read", "", out)) return;
    modelName(image, out->model);
    digest(out, image.bytes, IMAGE_SIZE);
    keepRead(job, image, out);
    return;
  }
  if (job.verb == VERB_WRITE) {
    if (!job.backupDirectory.empty() && !keepBackup(link, job, out)) return;
    if (!writeFile(link, job, out)) return;
    if (!job.verify) return;
    if (radioJobStopRequested != RADIO_STOP_NONE) {
      // A hang-up let the write finish; the read-back is not begun.
      out->exitCode = EXIT_STOPPED;
      setText(out->reason, "%s after the write was complete; the read-back was not done", stopCause());
      return;
    }
  }
  compareWithFile(link, job, out);
}

void runRadioJob(const RadioJob& job, RadioOutcome* out) {
  std::memset(out, 0, sizeof *out);
  out->exitCode = EXIT_DONE;
  if (job.verb == VERB_WRITE || job.verb == VERB_VERIFY)
    sha256Hex(job.file.bytes, RADIO_WRITE_LENGTH, out->fileSha256);
  session = RadioSessionState{&job, STAGE_CHECK, 0};
  const uint64_t began = hostMonotonicMillis();
  // The radio's link, opened on the job's port and closed here whatever the work came to.
  RadioLink link;
  enterStage(STAGE_CHECK, 0);
  if (openLink(link, job.port.c_str()) != 0)
    linkFailure(link, job, out, nullptr);
  else
    runStages(link, job, out);
  // The process ends right after: the link is drained and closed without the closing tick.
  closeLinkDrained(link);
  out->durationMs = static_cast<int32_t>(hostMonotonicMillis() - began);
  const bool finished = out->exitCode == EXIT_DONE || out->exitCode == EXIT_DIFFERENT;
  out->stage = finished ? static_cast<int16_t>(STAGE_END) : session.stage;
  out->blocks = out->stage == STAGE_END ? static_cast<int16_t>(out->bytes / BLOCK_LENGTH) : session.blocks;
  session.job = nullptr;
}
