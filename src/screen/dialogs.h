// The framed message boxes and the two-button dialogs, centred on the screen with a shadow.
#pragma once
#include <cstdint>
#include <string>

void showNotice(const char* line1, const char* line2);   // blinking notice; does not wait
void showWarning(const char* line1, const char* line2);  // one beep; waits for any key
void showError(const char* message,
               int16_t kind);  // two beeps; kind 4 adds the COM2 line, non-zero "Press any key."
// The error box of showError with upper (none when null) above the message and "Press any key.";
// does not wait.
void showErrorWithLine(const char* upper, const char* message);
int16_t askChoice(int16_t buffer, uint8_t attribute, const char* line1, const char* line2,
                  int16_t defaultChoice);  // 1 Ok, 0 Cancel or abandoned
int16_t askRetry(int16_t buffer, uint8_t attribute, const char* line1, const char* line2,
                 int16_t defaultChoice);  // 1 Retry, 0 Cancel or abandoned

// What failed and the host's reason under a dialog, in the error colour, from DIALOG_REASON_ROW:
// "subject: reason" on one row when it fits, else the subject and the reason on rows of their own
// (a long one broken after a '/', '-', '_' or blank), at most DIALOG_REASON_ROWS rows, each centred.
// An empty subject gives the reason alone. Draws into an open buffer.
constexpr int16_t DIALOG_REASON_ROW = 17;
constexpr int16_t DIALOG_REASON_ROWS = 4;
void drawDialogReason(int16_t buffer, const std::string& subject, const std::string& reason);
// The reason shown under a question about to be asked: the picture without it kept in keep, the
// reason drawn through draw. After the question, endDialogReason: a retry takes the reason away
// with the question (the kept picture back); otherwise both stay until the caller redraws.
void showDialogReason(int16_t keep, int16_t draw, const std::string& subject, const std::string& reason);
void endDialogReason(int16_t keep, bool retry);

extern int16_t dialogEndKey;  // the key that ended the last askChoice or askRetry, before it rewrote lastKey

constexpr uint8_t ERROR_STYLE = 100;  // attribute argument of askRetry that selects the error style

void errorFileNotFound();
void errorDiskFull();
void errorDiskAccess(int16_t code);  // 1: write protect; any other code: disk not inserted
// A disk error reported: the errorDiskAccess box of code, a wait for any key, criticalError cleared.
void reportDiskError(int16_t code);
void errorHelpFileNotFound();
void errorInvalidData();
void errorNoCom2();
void errorFirstInputFrequency(int16_t which, int16_t channel);  // which 1: Rx; otherwise by the channel's Rx
void errorDriveOrPath(const char* path);  // the "Drive or Path not found." box with the path; does not wait
