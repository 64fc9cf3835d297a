#include "win32/Registry.h"

#include "win32/KnownFolders.h"
#include "win32/AsciiCase.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32
{

namespace
{

constexpr const char* kHeader = "TANDEMLINK REGISTRY 1";
constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxValueName = 16383;

std::string fold (const std::string& s) { return asciiLower (s); }

bool equalNoCase (const std::string& a, const std::string& b) { return asciiEqualNoCase (a, b); }

const char* hiveName (Hive h)
{
    switch (h)
    {
        case Hive::ClassesRoot: return "HKEY_CLASSES_ROOT";
        case Hive::CurrentUser: return "HKEY_CURRENT_USER";
        case Hive::LocalMachine: return "HKEY_LOCAL_MACHINE";
        case Hive::Users: return "HKEY_USERS";
    }
    return "HKEY_UNKNOWN";
}

std::string escape (const std::string& s)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s)
    {
        if (c <= 0x20 || c >= 0x7F || c == '%' || c == '@' || c == '\\')
        {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
        else
        {
            out += char (c);
        }
    }
    return out;
}

int hexDigit (char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool unescape (const std::string& s, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] != '%')
        {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size())
            return false;
        int h = hexDigit (s[i + 1]), l = hexDigit (s[i + 2]);
        if (h < 0 || l < 0)
            return false;
        out += char (h * 16 + l);
        i += 2;
    }
    return true;
}

} // namespace

bool splitRegistryPath (const std::string& path, std::vector<std::string>& names)
{
    names.clear();
    if (path.empty())
        return true;
    size_t start = 0;
    for (;;)
    {
        size_t end = path.find ('\\', start);
        std::string name = path.substr (start, end == std::string::npos ? std::string::npos : end - start);
        if (name.empty() || name.size() > kMaxKeyName)
            return false;
        names.push_back (name);
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

struct RegistryStore::Key
{
    std::string name;
    std::map<std::string, std::unique_ptr<Key>> subkeys; // by folded name
    std::vector<RegistryValue> values;

    RegistryValue* findValue (const std::string& n)
    {
        for (auto& v : values)
            if (equalNoCase (v.name, n))
                return &v;
        return nullptr;
    }
};

struct RegistryStore::HiveState
{
    Hive hive;
    Key root;
    bool loaded = false;
    struct stat stamp
    {
    };
    bool haveStamp = false;
    bool damaged = false;
};

namespace
{

bool sameStamp (const struct stat& a, const struct stat& b)
{
    return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_dev == b.st_dev;
}

} // namespace

// One call's hold on a hive: the process lock, the file lock, and the hive brought up to date.
struct RegistryStore::Session
{
    RegistryStore& store;
    HiveState& hive;
    std::unique_lock<std::mutex> lock;
    int lockFd = -1;
    bool ok = true;

    Session (RegistryStore& s, Hive h, bool write) : store (s), hive (s.state (h)), lock (s.mutex)
    {
        std::error_code ec;
        std::filesystem::create_directories (store.rootFolder, ec);
        std::filesystem::permissions (store.rootFolder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
        std::string lockPath = store.hiveFile (h).string() + ".lock";
        lockFd = ::open (lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFd >= 0)
            ::flock (lockFd, write ? LOCK_EX : LOCK_SH);
        else if (write)
            ok = false;
        reload();
    }

    ~Session()
    {
        if (lockFd >= 0)
        {
            ::flock (lockFd, LOCK_UN);
            ::close (lockFd);
        }
    }

    void reload()
    {
        std::string file = store.hiveFile (hive.hive).string();
        struct stat st
        {
        };
        if (::stat (file.c_str(), &st) != 0)
        {
            if (!hive.loaded || hive.haveStamp)
            {
                hive.root = Key {};
                hive.haveStamp = false;
            }
            hive.loaded = true;
            return;
        }
        if (hive.loaded && hive.haveStamp && sameStamp (st, hive.stamp))
            return;
        hive.root = Key {};
        hive.loaded = true;
        hive.stamp = st;
        hive.haveStamp = true;
        hive.damaged = false;
        parse (file);
    }

    void parse (const std::string& file)
    {
        std::ifstream in (file, std::ios::binary);
        std::string line;
        if (!std::getline (in, line) || line != kHeader)
        {
            damage (file, "not a registry hive file");
            return;
        }
        Key* current = nullptr;
        size_t lineNumber = 1;
        while (std::getline (in, line))
        {
            ++lineNumber;
            if (line.empty())
                continue;
            if (line == "K")
            {
                current = &hive.root;
            }
            else if (line.rfind ("K ", 0) == 0)
            {
                std::vector<std::string> escaped, names;
                if (!splitRegistryPath (line.substr (2), escaped))
                {
                    damage (file, "bad key path at line " + std::to_string (lineNumber));
                    current = nullptr;
                    continue;
                }
                Key* k = &hive.root;
                bool good = true;
                for (const std::string& e : escaped)
                {
                    std::string n;
                    if (!unescape (e, n) || n.empty() || n.size() > kMaxKeyName || n.find ('\\') != std::string::npos)
                    {
                        good = false;
                        break;
                    }
                    auto& slot = k->subkeys[fold (n)];
                    if (!slot)
                    {
                        slot = std::make_unique<Key>();
                        slot->name = n;
                    }
                    k = slot.get();
                }
                if (!good)
                {
                    damage (file, "bad key name at line " + std::to_string (lineNumber));
                    current = nullptr;
                    continue;
                }
                current = k;
            }
            else if (line.rfind ("V ", 0) == 0 && current)
            {
                std::istringstream fields (line.substr (2));
                std::string name, type, data;
                fields >> name >> type >> data;
                RegistryValue v;
                char* end = nullptr;
                unsigned long t = std::strtoul (type.c_str(), &end, 10);
                bool good =
                    !type.empty() && end && *end == 0 && t <= 0xFFFFFFFFul && !data.empty() && (data == "-" || data.size() % 2 == 0);
                if (good && name != "@")
                    good = unescape (name, v.name) && v.name.size() <= kMaxValueName;
                if (good && data != "-")
                {
                    for (size_t i = 0; i < data.size() && good; i += 2)
                    {
                        int h = hexDigit (data[i]), l = hexDigit (data[i + 1]);
                        good = h >= 0 && l >= 0;
                        v.data.push_back (uint8_t (h * 16 + l));
                    }
                }
                if (!good)
                {
                    damage (file, "bad value at line " + std::to_string (lineNumber));
                    continue;
                }
                v.type = DWORD (t);
                if (RegistryValue* old = current->findValue (v.name))
                    *old = std::move (v);
                else
                    current->values.push_back (std::move (v));
            }
            else
            {
                damage (file, "unreadable line " + std::to_string (lineNumber));
            }
        }
    }

    void damage (const std::string& file, const std::string& what)
    {
        hive.damaged = true;
        store.loadError = file + ": " + what;
        std::fprintf (stderr, "registry: %s; the readable part is kept\n", store.loadError.c_str());
    }

    static void writeKey (std::ostream& out, const Key& k, const std::string& path)
    {
        out << (path.empty() ? std::string ("K") : "K " + path) << '\n';
        static const char* hex = "0123456789ABCDEF";
        for (const RegistryValue& v : k.values)
        {
            std::string data;
            for (uint8_t b : v.data)
            {
                data += hex[b >> 4];
                data += hex[b & 15];
            }
            out << "V " << (v.name.empty() ? std::string ("@") : escape (v.name)) << ' ' << v.type << ' '
                << (data.empty() ? std::string ("-") : data) << '\n';
        }
        for (const auto& [folded, sub] : k.subkeys)
            writeKey (out, *sub, path.empty() ? escape (sub->name) : path + "\\" + escape (sub->name));
    }

    bool save()
    {
        std::string file = store.hiveFile (hive.hive).string();
        if (hive.damaged)
        {
            // Keep the damaged file for a person to look at before it is replaced.
            std::error_code ec;
            std::filesystem::copy_file (file, file + ".bad", std::filesystem::copy_options::overwrite_existing, ec);
            hive.damaged = false;
        }
        std::string tmp = file + ".tmp" + std::to_string (::getpid());
        {
            std::ofstream out (tmp, std::ios::binary | std::ios::trunc);
            if (!out)
                return false;
            out << kHeader << '\n';
            writeKey (out, hive.root, "");
            out.flush();
            if (!out)
                return false;
        }
        ::chmod (tmp.c_str(), 0600);
        if (::rename (tmp.c_str(), file.c_str()) != 0)
        {
            ::unlink (tmp.c_str());
            return false;
        }
        struct stat st
        {
        };
        if (::stat (file.c_str(), &st) == 0)
        {
            hive.stamp = st;
            hive.haveStamp = true;
        }
        return true;
    }

    Key* find (const std::vector<std::string>& names, size_t count)
    {
        Key* k = &hive.root;
        for (size_t i = 0; i < count; ++i)
        {
            auto it = k->subkeys.find (fold (names[i]));
            if (it == k->subkeys.end())
                return nullptr;
            k = it->second.get();
        }
        return k;
    }

    Key* find (const std::string& path, Result* r)
    {
        std::vector<std::string> names;
        if (!splitRegistryPath (path, names))
        {
            *r = Result::BadName;
            return nullptr;
        }
        Key* k = find (names, names.size());
        *r = k ? Result::Ok : Result::NotFound;
        return k;
    }
};

RegistryStore::RegistryStore (std::filesystem::path f) : rootFolder (std::move (f))
{
    for (Hive h : { Hive::ClassesRoot, Hive::CurrentUser, Hive::LocalMachine, Hive::Users })
    {
        auto s = std::make_unique<HiveState>();
        s->hive = h;
        hives.push_back (std::move (s));
    }
}

RegistryStore::~RegistryStore() = default;

RegistryStore& RegistryStore::shared()
{
    static RegistryStore* store = []
    {
        std::filesystem::path folder;
        if (const char* env = std::getenv ("TANDEMLINK_REGISTRY_DIR"); env && *env)
            folder = env;
        else if (auto config = SHGetFolderPath (Csidl::AppData))
            folder = *config / "Zandorix Tandemlink" / "Registry";
        else
            folder = std::filesystem::temp_directory_path() / "tandemlink-registry";
        return new RegistryStore (folder);
    }();
    return *store;
}

void RegistryStore::setFolder (std::filesystem::path f)
{
    std::lock_guard<std::mutex> lock (mutex);
    rootFolder = std::move (f);
    for (auto& s : hives)
    {
        s->root = Key {};
        s->loaded = false;
        s->haveStamp = false;
        s->damaged = false;
    }
    loadError.clear();
}

std::filesystem::path RegistryStore::folder() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return rootFolder;
}

std::filesystem::path RegistryStore::hiveFile (Hive hive) const { return rootFolder / (std::string (hiveName (hive)) + ".reg"); }

RegistryStore::HiveState& RegistryStore::state (Hive hive) { return *hives[size_t (hive)]; }

std::string RegistryStore::lastLoadError() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return loadError;
}

RegistryStore::Result RegistryStore::createKey (Hive hive, const std::string& path, bool createParents, bool* created)
{
    if (created)
        *created = false;
    std::vector<std::string> names;
    if (!splitRegistryPath (path, names))
        return Result::BadName;
    Session s (*this, hive, true);
    if (!s.ok)
        return Result::IoError;
    Key* k = &s.hive.root;
    bool changed = false;
    for (size_t i = 0; i < names.size(); ++i)
    {
        auto& slot = k->subkeys[fold (names[i])];
        if (!slot)
        {
            if (!createParents && i + 1 < names.size())
            {
                k->subkeys.erase (fold (names[i]));
                return Result::ParentMissing;
            }
            slot = std::make_unique<Key>();
            slot->name = names[i];
            changed = true;
        }
        k = slot.get();
    }
    if (changed && !s.save())
        return Result::IoError;
    if (created)
        *created = changed;
    return Result::Ok;
}

bool RegistryStore::keyExists (Hive hive, const std::string& path)
{
    Session s (*this, hive, false);
    Result r;
    return s.find (path, &r) != nullptr;
}

RegistryStore::Result RegistryStore::deleteKey (Hive hive, const std::string& path)
{
    std::vector<std::string> names;
    if (!splitRegistryPath (path, names) || names.empty())
        return Result::BadName;
    Session s (*this, hive, true);
    Key* parent = s.find (names, names.size() - 1);
    if (!parent)
        return Result::NotFound;
    auto it = parent->subkeys.find (fold (names.back()));
    if (it == parent->subkeys.end())
        return Result::NotFound;
    if (!it->second->subkeys.empty())
        return Result::HasSubkeys;
    parent->subkeys.erase (it);
    return s.save() ? Result::Ok : Result::IoError;
}

RegistryStore::Result RegistryStore::deleteTree (Hive hive, const std::string& path)
{
    std::vector<std::string> names;
    if (!splitRegistryPath (path, names) || names.empty())
        return Result::BadName;
    Session s (*this, hive, true);
    Key* parent = s.find (names, names.size() - 1);
    if (!parent || !parent->subkeys.erase (fold (names.back())))
        return Result::NotFound;
    return s.save() ? Result::Ok : Result::IoError;
}

RegistryStore::Result RegistryStore::subkeys (Hive hive, const std::string& path, std::vector<std::string>& out)
{
    out.clear();
    Session s (*this, hive, false);
    Result r;
    Key* k = s.find (path, &r);
    if (!k)
        return r;
    for (const auto& [folded, sub] : k->subkeys)
        out.push_back (sub->name);
    return Result::Ok;
}

RegistryStore::Result RegistryStore::values (Hive hive, const std::string& path, std::vector<RegistryValue>& out)
{
    out.clear();
    Session s (*this, hive, false);
    Result r;
    Key* k = s.find (path, &r);
    if (!k)
        return r;
    out = k->values;
    return Result::Ok;
}

RegistryStore::Result RegistryStore::setValue (Hive hive, const std::string& path, const RegistryValue& value)
{
    if (value.name.size() > kMaxValueName)
        return Result::BadName;
    Session s (*this, hive, true);
    if (!s.ok)
        return Result::IoError;
    Result r;
    Key* k = s.find (path, &r);
    if (!k)
        return r;
    if (RegistryValue* old = k->findValue (value.name))
    {
        std::string keepName = old->name;
        *old = value;
        old->name = keepName;
    }
    else
    {
        k->values.push_back (value);
    }
    return s.save() ? Result::Ok : Result::IoError;
}

RegistryStore::Result RegistryStore::getValue (Hive hive, const std::string& path, const std::string& name, RegistryValue& value)
{
    Session s (*this, hive, false);
    Result r;
    Key* k = s.find (path, &r);
    if (!k)
        return r;
    RegistryValue* v = k->findValue (name);
    if (!v)
        return Result::NotFound;
    value = *v;
    return Result::Ok;
}

RegistryStore::Result RegistryStore::deleteValue (Hive hive, const std::string& path, const std::string& name)
{
    Session s (*this, hive, true);
    Result r;
    Key* k = s.find (path, &r);
    if (!k)
        return r;
    auto it = std::find_if (k->values.begin(), k->values.end(), [&] (const RegistryValue& v) { return equalNoCase (v.name, name); });
    if (it == k->values.end())
        return Result::NotFound;
    k->values.erase (it);
    return s.save() ? Result::Ok : Result::IoError;
}

} // namespace win32
