#include "engine/runview.h"

namespace {
void NoText(const Text&) {}
void NoNumber(int32_t) {}
void Nothing() {}
}  // namespace

RunView runView = {NoText, NoText, NoNumber, Nothing, Nothing, Nothing, NoNumber};

void SetRunView(const RunView& view) {
  runView.setStatus = view.setStatus ? view.setStatus : NoText;
  runView.setFileName = view.setFileName ? view.setFileName : NoText;
  runView.setProgress = view.setProgress ? view.setProgress : NoNumber;
  runView.focusCancel = view.focusCancel ? view.focusCancel : Nothing;
  runView.beginWait = view.beginWait ? view.beginWait : Nothing;
  runView.endWait = view.endWait ? view.endWait : Nothing;
  runView.showPage = view.showPage ? view.showPage : NoNumber;
}
