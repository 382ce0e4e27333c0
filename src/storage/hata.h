#pragma once
#include <exception>
#include <string>

// The application error: a message for the user and the HTTP status of the
// error answer (400 when not given). Any layer throws it to refuse a request;
// the request pipeline answers it with `kod`.
struct Hata : std::exception {
  std::string mesaj;
  int kod;

  explicit Hata(std::string mesaj_, int kod_ = 400) : mesaj(std::move(mesaj_)), kod(kod_) {}
  const char* what() const noexcept override { return mesaj.c_str(); }
};
