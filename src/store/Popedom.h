#pragma once

// One operator's right on a node of a library.

#include <QString>

#include <cstdint>

namespace praxel {

class TRecordReader;
class TRecordWriter;

class TPopeDom {
public:
    enum : int32_t { RightUnknown = -1, RightReadOnly = 0, RightEditable = 1 };

    void Set(int32_t peopleId, int32_t domType);
    void Get(int32_t& peopleId, int32_t& domType) const;

    static int32_t RightFromText(const QString& text);
    static QString RightToText(int32_t right);

    void Save(TRecordWriter& out) const;
    void Load(TRecordReader& in);
    // The right record of old tree files' rights header; nothing it reads is kept.
    static void LoadLegacy(TRecordReader& in);

    bool operator==(const TPopeDom&) const = default;

    // An entry read from a record of an unknown version matches no operator.
    int32_t PeopleId = -1;
    int32_t DomType = RightReadOnly;
};

}  // namespace praxel
