#pragma once
#include <chrono>
#include <thread>

// Polls done() every 10 ms until it holds. The ceiling only stops a hung test: it is never
// the thing a test measures, so make it generous.
template <typename Done>
bool wait_until(Done done, int ceiling_ms) {
  auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(ceiling_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}
