// The engine's error family. Operations that cannot go on throw one of these;
// a caller that can recover catches the specific kind.
#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// Base of every error the engine and the toy raise on purpose.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ArgumentError : public Error {  // a caller passed a value the operation cannot take
 public:
  using Error::Error;
};

class InvalidOperationError : public Error {  // the object is not in a state for this call
 public:
  using Error::Error;
};

class FormatError : public Error {  // text or data does not parse
 public:
  using Error::Error;
};

class OverflowError : public Error {  // a number does not fit its type
 public:
  using Error::Error;
};

class FileNotFoundError : public Error {  // a file or resource is missing
 public:
  using Error::Error;
};

class OutOfRangeError : public Error {  // an index or value lies outside what is allowed
 public:
  using Error::Error;
};

class IoError : public Error {  // reading or writing a file failed
 public:
  using Error::Error;
};

}  // namespace engine
