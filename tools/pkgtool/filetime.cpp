#include "tools/pkgtool/filetime.h"

#include <stdio.h>

namespace {

constexpr uint64_t kTicksPerSecond = 10000000;
constexpr int64_t kDaysFrom1601To1970 = 134774;

// Days since 1970-01-01 of a civil date (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int* y, int* m, int* d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(yoe + era * 400 + (*m <= 2));
}

uint64_t TicksFromFields(int y, int mo, int d, int h, int mi, int s) {
  int64_t days = DaysFromCivil(y, mo, d) + kDaysFrom1601To1970;
  return (static_cast<uint64_t>(days) * 86400 + h * 3600 + mi * 60 + s) * kTicksPerSecond;
}

struct Fields {
  int year, month, day, hour, minute, second;
  uint32_t fraction;  // ticks below the second
};

Fields FieldsFromTicks(uint64_t ticks) {
  Fields f;
  uint64_t seconds = ticks / kTicksPerSecond;
  f.fraction = static_cast<uint32_t>(ticks % kTicksPerSecond);
  int64_t days = static_cast<int64_t>(seconds / 86400) - kDaysFrom1601To1970;
  uint32_t rest = static_cast<uint32_t>(seconds % 86400);
  CivilFromDays(days, &f.year, &f.month, &f.day);
  f.hour = static_cast<int>(rest / 3600);
  f.minute = static_cast<int>(rest / 60 % 60);
  f.second = static_cast<int>(rest % 60);
  return f;
}

}  // namespace

bool ParseLocalTime(const std::string& text, uint64_t* ticks) {
  int y, mo, d, h, mi, s, used = 0;
  if (text.size() != 19 || sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) != 6 ||
      used != 19)
    return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
    if (text[i] < '0' || text[i] > '9') return false;
  static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (y < 1601 || mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] || (mo == 2 && d == 29 && !leap) || h > 23 ||
      mi > 59 || s > 59)
    return false;
  *ticks = TicksFromFields(y, mo, d, h, mi, s);
  return true;
}

uint64_t LocalTimeNow() {
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  return TicksFromFields(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

bool IsEvenSecond(uint64_t ticks) { return ticks % (2 * kTicksPerSecond) == 0; }

uint64_t DefaultBuildTime(uint64_t localNow) { return localNow - localNow % (2 * kTicksPerSecond); }

std::string FormatLocalTime(uint64_t ticks) {
  Fields f = FieldsFromTicks(ticks);
  char s[48];
  if (f.fraction)
    snprintf(s, sizeof s, "%04d-%02d-%02d %02d:%02d:%02d.%07u", f.year, f.month, f.day, f.hour, f.minute,
             f.second, f.fraction);
  else
    snprintf(s, sizeof s, "%04d-%02d-%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute, f.second);
  return s;
}

struct timespec LocalTicksToHost(uint64_t ticks) {
  Fields f = FieldsFromTicks(ticks);
  struct tm t = {};
  t.tm_year = f.year - 1900;
  t.tm_mon = f.month - 1;
  t.tm_mday = f.day;
  t.tm_hour = f.hour;
  t.tm_min = f.minute;
  t.tm_sec = f.second;
  t.tm_isdst = -1;
  struct timespec ts;
  ts.tv_sec = mktime(&t);
  ts.tv_nsec = static_cast<long>(f.fraction) * 100;
  return ts;
}

uint64_t HostToLocalTicks(const struct timespec& ts) {
  struct tm t;
  localtime_r(&ts.tv_sec, &t);
  return TicksFromFields(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec) +
         static_cast<uint64_t>(ts.tv_nsec / 100);
}
