/* Forced into every file of a C library that reads numbers with strtod, so that it reads them as the C locale does,
   whatever locale the process is in, and without setting one: a library that switches the process's locale around
   each parse changes the numbers that other threads format and read meanwhile. */
#ifndef C_LOCALE_NUMBERS_H
#define C_LOCALE_NUMBERS_H

#if !defined(_WIN32) && !defined(_GNU_SOURCE)
#define _GNU_SOURCE /* strtod_l */
#endif
#include <locale.h>
#include <stdlib.h>

#ifdef _WIN32
typedef _locale_t c_locale_numbers_t;
#define c_locale_numbers_new() _create_locale(LC_NUMERIC, "C")
#define c_locale_numbers_free _free_locale
#define c_locale_numbers_strtod _strtod_l
#else
typedef locale_t c_locale_numbers_t;
#define c_locale_numbers_new() newlocale(LC_NUMERIC_MASK, "C", (locale_t)0)
#define c_locale_numbers_free freelocale
#define c_locale_numbers_strtod strtod_l
#endif

/* Made at the first use, by whichever thread comes first. */
static __attribute__((unused)) c_locale_numbers_t c_locale_numbers(void) {
  static c_locale_numbers_t shared;
  c_locale_numbers_t locale = __atomic_load_n(&shared, __ATOMIC_ACQUIRE);
  if (!locale) {
    c_locale_numbers_t made = c_locale_numbers_new();
    if (__atomic_compare_exchange_n(&shared, &locale, made, 0, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
      locale = made;
    } else if (made) {
      c_locale_numbers_free(made);
    }
  }
  return locale;
}

/* Without a locale object (no memory) it reads as the process's locale would, which is what it did before. */
static __attribute__((unused)) double c_locale_numbers_read(const char* text, char** end) {
  const c_locale_numbers_t locale = c_locale_numbers();
  return locale ? c_locale_numbers_strtod(text, end, locale) : strtod(text, end);
}

#define strtod(text, end) c_locale_numbers_read(text, end)

#endif
