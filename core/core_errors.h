#pragma once
// Error kinds offered to services. Plain errors that carry only their message; nothing in the
// framework raises them.

#include <stdexcept>
#include <string>

namespace velmora {

class NoDataException : public std::runtime_error {
 public:
  explicit NoDataException(const std::string& message) : std::runtime_error(message) {}
};

class NotInitializedException : public std::runtime_error {
 public:
  explicit NotInitializedException(const std::string& message) : std::runtime_error(message) {}
};

class VersionMismatchException : public std::runtime_error {
 public:
  VersionMismatchException() : std::runtime_error("Version mismatch.") {}
  explicit VersionMismatchException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace velmora
