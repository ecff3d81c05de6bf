// Reads and writes single keys of one INI file through the private-profile functions. Nothing is
// cached: every call goes to the file, so two objects on the same file see each other's writes.
#pragma once

class IniFiles {
  public:
    // The path must be shorter than 260 characters. A longer one is not taken: the object is bound
    // to no file, its reads give the defaults and its writes fail (cut short, the path would name
    // another file, and the writes would land there).
    explicit IniFiles(const char* path);
    virtual ~IniFiles();

    // 1 when the value equals "True" ignoring case; anything else, a missing key included, is 0.
    int ReadBool(const char* section, const char* key);
    // As ReadBool, with "On".
    int ReadOnOff(const char* section, const char* key);
    // The platform's integer read, default 0.
    int ReadInt(const char* section, const char* key);
    // The value as a decimal number; 0 when missing or not a number.
    float ReadFloat(const char* section, const char* key);
    // A new 255-byte buffer (the caller frees it with delete[]) holding the value, at most 254
    // characters, empty when missing; null when the allocation fails.
    char* ReadString(const char* section, const char* key);

    // Each write returns the platform's result (non-zero on success).
    int WriteBool(const char* section, const char* key, int flag);     // "True" / "False"
    int WriteOnOff(const char* section, const char* key, int flag);    // "On" / "Off"
    int WriteInt(const char* section, const char* key, int value);     // "%d"
    int WriteFloat(const char* section, const char* key, float value); // "%f"
    int WriteString(const char* section, const char* key, const char* value);

    const char* GetPath() const { return path; } // empty when the path was not taken

    static constexpr int PATH_SIZE = 260;
    static constexpr int VALUE_SIZE = 255;

  private:
    // The platform's path argument: null for an object bound to no file.
    const char* File() const { return path[0] ? path : nullptr; }

    char path[PATH_SIZE];
};
