#pragma once
// The one error the word processor engine raises for what a document or a request makes
// impossible: a damaged or foreign file, a full disk, a refused change. Its message says why
// in words a user can read; the kinds below only let a caller tell them apart.

#include <stdexcept>

namespace praxel::wordproc {

class EngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace praxel::wordproc
