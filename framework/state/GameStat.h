#pragma once
#include <optional>
#include <string>

#include "platform/Element.h"
#include "platform/Nrbf.h"

namespace com::zelkora::adv {

// The player's whole progress: text keys to text values, written through to the preferences store
// on every change. One instance, on a scene loaded before any stage; the operations are static and
// act on it (calling one before it exists throws std::logic_error).
//
// Stored as preference "zelkoradata_<slot>": Base64 of the dictionary in the .NET binary
// serializer's form, so states from earlier installations load.
//
// A stored state that cannot be read is never lost: before anything can replace it, its text is
// copied to "zelkoradata_<slot>_unreadable" (if that already holds another text, to
// "zelkoradata_<slot>_unreadable_1", "_2", ...) and an error names both keys. The copy is made in
// memory at once and reaches the device with the first save, in the same atomic write.
class GameStat : public platform::Component {
public:
    static GameStat* instance;

    platform::NetDictionary 状態リスト;
    int スロット番号 = 0;

    void awake() override;
    void onDestroy() override;

    static void set状態(const std::string& key, bool b);
    static void set値(const std::string& key, const std::string& value);
    static bool get状態(const std::string& key, bool b);
    static std::string get値(const std::string& key, const std::string& value);
    static void delete状態(const std::string& key);
    static void allclear();
    static void save();
    // Throws when the stored text is not Base64 or not a text dictionary; the state is then left as it was.
    static void load();
    static void setスロット(int i);
    static int getスロット番号();

    // One line per entry in the dictionary's order: key[value]
    virtual std::string ToString() const;

    // "true", or "false" when the store refuses the text.
    static std::string Save(const std::string& prefKey, const platform::NetDictionary& dict);
    // nullopt when there is no such preference or it holds a null object; throws when it cannot be read.
    static std::optional<platform::NetDictionary> Load(const std::string& prefKey);

    static std::string stateKey(int slot);
    static std::string unreadableKey(int slot);

private:
    static GameStat& current();
};

}  // namespace com::zelkora::adv
