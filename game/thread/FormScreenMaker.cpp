/*
 * Makes each screen the logic thread asks for. The real object is made through the global registry
 * `MemMan`, wrapped in an adapter that forwards the interface's calls to it, and handed back to
 * the registry when the adapter dies. Some adapters also write the object into one of the maker's
 * pointer fields while they live. `MakeAdventure` makes the configuration, save and movie screens
 * first, keeps them pending, and gives their objects to the adventure. The next `MakeConfigMenu`,
 * `MakeSaveMenu` and `MakeMovie` calls hand those pending screens over. Every maker returns null
 * when no registry exists.
 */
#include "game/thread/FormScreenMaker.h"

#include "base/memory/TMemMan.h"
#include "game/thread/GameRecords.h"
#include "scenario/adventure/TAvgUnit.h"
#include "scenario/menus/TSaveMenu.h"
#include "scenario/movie/TMovieUnit.h"
#include "shell/GameGlobals.h"
#include "shell/menus/TConfigMenu.h"
#include "shell/menus/TDlgUnit.h"
#include "shell/menus/TTitleMenu.h"
#include "songgame/menus/TNameEntryMenu.h"
#include "songgame/menus/TSongScoreMenu.h"
#include "songgame/screen/TMusicUnit.h"

namespace {

// A screen made through the registry, deleted through it.
template <typename T> class Registered {
public:
    // Takes the pointer as given. `Wrap` only builds an adapter around a non-null object, so
    // `Object()` never dereferences null.
    explicit Registered(T* object) : object_(object) {}
    ~Registered()
    {
        // The object goes back to the registry that recorded it. If no registry exists by then,
        // the destructor leaves the object alone.
        if (MemMan != nullptr)
            MemMan->Delete(object_);
    }
    Registered(const Registered&) = delete;
    Registered& operator=(const Registered&) = delete;

    // Hands out a mutable reference even from const adapter methods such as `Panel()` and
    // `IsRunning()`.
    T& Object() const { return *object_; }

private:
    T* object_;
};

// A new T from its constructor's arguments, recorded in the registry; null without a registry.
template <typename T, typename... Args> T* MakeRecorded(Args&&... args)
{
    if (MemMan == nullptr)
        return nullptr;
    // The `unique_ptr` owns the object until `AddPtr` returns, so an exception from `AddPtr` still
    // frees it. After that, `release` leaves ownership with the registry.
    auto object = std::make_unique<T>(std::forward<Args>(args)...);
    MemMan->AddPtr(object.get());
    return object.release();
}

// A component of the registry's owner with further constructor arguments.
template <typename T, typename... Args> T* MakeOwned(Args&... args)
{
    // The registry's owner becomes the first constructor argument, ahead of the caller's
    // arguments, which are passed on as lvalues.
    return MemMan != nullptr ? MakeRecorded<T>(MemMan->Owner(), args...) : nullptr;
}

template <typename T> T* MakeVCL()
{
    // What `CreateVCL` returns is the registry's concern. Without a registry this gives null, as
    // the other makers do.
    return MemMan != nullptr ? MemMan->CreateVCL<T>() : nullptr;
}

// The made object wrapped in `Screen`, or null when none was made.
template <typename Screen, typename T, typename... Args> std::unique_ptr<Screen> Wrap(T* object, Args&... args)
{
    // A failed make gives a null screen rather than an adapter around null.
    if (object == nullptr)
        return nullptr;
    return std::make_unique<Screen>(object, args...);
}

// Names the object in `published` while it lives.
template <typename T> class Published {
public:
    // The referenced field holds the object from construction until destruction, when it goes back
    // to null.
    Published(T* object, T*& published) : published_(published) { published_ = object; }
    ~Published() { published_ = nullptr; }
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

private:
    T*& published_;
};

// The dialog is published for the title and the adventure, which ask their questions on it.
class DialogAdapter final : public DialogScreen, public Registered<TDlgUnit>, Published<TDlgUnit> {
public:
    // `Registered` is built before `Published`, so destruction runs in reverse. The published
    // pointer is cleared before the registry deletes the object, and no reader of the field sees a
    // deleted dialog.
    DialogAdapter(TDlgUnit* dialog, TDlgUnit*& published) : Registered(dialog), Published(dialog, published) {}
    bool Initialize(TFileMan* files) override { return Object().Initialize(files); }
    void Finalize() override { Object().Finalize(); }
};

class ConfigAdapter final : public ConfigScreen, public Registered<TConfigMenu> {
public:
    using Registered::Registered;
    bool Initialize(TFileMan* files) override { return Object().Initialize(files); }
    void Finalize() override { Object().Finalize(); }
    void Refresh() override { Object().Refresh(); }
    void SetOnClose(ScreenCloseEvent onClose) override { Object().SetOnClose(std::move(onClose)); }
    TXeRGBPanel* Panel() const override { return Object().ConfigPanel(); }
};

class SaveAdapter final : public SaveScreen, public Registered<TSaveMenu> {
public:
    using Registered::Registered;
    bool Initialize(TFileMan* files) override { return Object().Initialize(files); }
    void Finalize() override { Object().Finalize(); }
    bool Open(std::int32_t mode) override { return Object().Open(mode); }
    void Close() override { Object().Close(); }
    void SetOnClose(ScreenCloseEvent onClose) override { Object().SetOnClose(std::move(onClose)); }
    TXeRGBPanel* Panel() const override { return Object().SaveMenuWin(); }
};

class MovieAdapter final : public MovieScreen, public Registered<TMovieUnit>, Published<TMovieUnit> {
public:
    // The host is kept because `Initialize`, called later, needs it.
    MovieAdapter(TMovieUnit* movie, MovieHost& host, TMovieUnit*& published)
        : Registered(movie), Published(movie, published), host_(host)
    {
    }
    // Surface mode; a finished movie hands no result of its own.
    bool Initialize(TFileMan* files) override { return Object().Initialize(host_, files, true, -1); }
    void Finalize() override { Object().Finalize(); }

private:
    MovieHost& host_;
};

class AdventureAdapter final : public AdventureScreen, public Registered<TAvgUnit>, Published<TAvgUnit> {
public:
    AdventureAdapter(TAvgUnit* adventure, TAvgUnit*& published) : Registered(adventure), Published(adventure, published)
    {
    }
    bool Initialize(TFileMan* files) override { return Object().Initialize(files); }
    void Finalize() override { Object().Finalize(); }
    void StartScenario(const AnsiString& scene) override { Object().StartScenario(scene); }
    void LoadResume() override { Object().LoadResume(); }
    void Resume() override { Object().Resume(); }
    bool IsRunning() const override { return Object().IsRunning(); }
    AnsiString TakeFailure() override { return Object().TakeFailure(); }
    void Update(int elapsed) override { Object().Update(elapsed); }
    TXeRGBPanel* Panel() const override { return Object().AvgPanel(); }
    void OnConfigMenuClose(std::int32_t code) override { Object().OnConfigMenuClose(code); }
    void OnSaveMenuClose(std::int32_t code) override { Object().OnSaveMenuClose(code); }
};

class MusicAdapter final : public MusicScreen, public Registered<TMusicUnit>, Published<TMusicUnit> {
public:
    MusicAdapter(TMusicUnit* music, TMusicUnit*& published) : Registered(music), Published(music, published) {}
    // One `anime` option drives both the character and the stage animation. The remaining options
    // map one to one onto the unit's setters.
    void SetOptions(const MusicOptions& o) override
    {
        TMusicUnit& music = Object();
        music.SetTimingMode(o.timingMode);
        music.SetVolume(o.musicVolume, o.keyVolume);
        music.SetRankMode(o.rankMode);
        music.SetWordMode(o.wordMode);
        music.SetCharaAnime(o.anime);
        music.SetStageAnime(o.anime);
        music.SetAutoMode(o.autoMode);
        music.SetMemorySave(o.memorySave);
        music.SetEventPack(o.pack);
    }
    bool Setup(TFileMan* files, const TSongID& code) override { return Object().Setup(files, code); }
    void Start() override { Object().Start(); }
    void Step(int elapsed) override { Object().Step(elapsed); }
    void Stop() override { Object().Stop(); }
    void Release() override { Object().Release(); }
    int GetGauge() const override { return Object().GetGauge(); }
    int GetScore() const override { return Object().GetScore(); }
    TXeRGBPanel* Panel() const override { return Object().MusicPanel(); }
};

class TitleAdapter final : public TitleScreen, public Registered<TTitleMenu> {
public:
    using Registered::Registered;
    bool Initialize(TFileMan* files) override { return Object().Initialize(files); }
    void Finalize() override { Object().Finalize(); }
    bool TitleCallStart() override { return Object().TitleCallStart(); }
    void TitleCallStep(int elapsed) override { Object().TitleCallStep(elapsed); }
    void Release() override { Object().Release(); }
    TXeRGBPanel* TitleCallPanel() const override { return Object().TitleCallPanel(); }
    void Show() override { Object().Show(); }
    TXeRGBPanel* Panel() const override { return Object().TitleMenuPanel(); }
    void StartIdle() override { Object().StartIdle(); }
    void StopIdle() override { Object().StopIdle(); }
};

class NameEntryAdapter final : public NameEntryScreen, public Registered<TNameEntryMenu> {
public:
    using Registered::Registered;
    bool Initialize(TFileMan* files) override { return Object().Initialize(files); }
    void Finalize() override { Object().Finalize(); }
    bool Begin(std::int32_t score) override { return Object().Begin(score); }
    AnsiString Name() const override { return Object().Name(); }
    TXeRGBPanel* Panel() const override { return Object().NameEntryPanel(); }
};

class ScoreAdapter final : public ScoreScreen, public Registered<TSongScoreMenu>, Published<TSongScoreMenu> {
public:
    ScoreAdapter(TSongScoreMenu* scores, TSongScoreMenu*& published) : Registered(scores), Published(scores, published) {}
    bool Initialize(TFileMan* files) override { return Object().Initialize(files); }
    void Finalize() override { Object().Finalize(); }
    bool Open(std::uint8_t rankMode) override { return Object().Open(rankMode); }
    TXeRGBPanel* Panel() const override { return Object().SongScorePanel(); }
};

// The object a screen made by this file wraps.
template <typename T> T* ObjectOf(GameScreen* screen)
{
    // `dynamic_cast` gives null both for a null screen and for a screen not wrapped as
    // `Registered<T>`. The caller then gets null instead of a wrong object.
    auto* registered = dynamic_cast<Registered<T>*>(screen);
    return registered != nullptr ? &registered->Object() : nullptr;
}

} // namespace

// Members start in their declared order: `records_`, `services_`, `movieHost_`, then the
// default-built `avgHost_`, then `titleHost_`. All the screens' hosts therefore exist before any
// screen is made.
FormScreenMaker::FormScreenMaker(TGameForm& form, GameRecords& records)
    : records_(records), services_(form), movieHost_(form), titleHost_(form)
{
}

FormScreenMaker::~FormScreenMaker() = default;

std::unique_ptr<DialogScreen> FormScreenMaker::MakeDialog()
{
    // The dialog is published into `dialog_`, which `MakeTitle` needs and `MakeAdventure` passes
    // on. It stays set only while the returned screen lives.
    return Wrap<DialogAdapter>(MakeVCL<TDlgUnit>(), dialog_);
}

std::unique_ptr<AdventureScreen> FormScreenMaker::MakeAdventure()
{
    // A companion is made only when none is pending. A second `MakeAdventure` before the handover
    // reuses the first set rather than making new ones.
    if (pendingConfig_ == nullptr)
        pendingConfig_ = Wrap<ConfigAdapter>(MakeOwned<TConfigMenu>(services_, records_.config));
    if (pendingSave_ == nullptr)
        pendingSave_ = Wrap<SaveAdapter>(MakeOwned<TSaveMenu>(services_, records_.scenario));
    if (pendingMovie_ == nullptr)
        pendingMovie_ = Wrap<MovieAdapter>(MakeVCL<TMovieUnit>(), movieHost_, movie_);
    // The companions above stay pending even when the adventure itself cannot be made here.
    if (ScriptFileMan == nullptr)
        return nullptr;
    TAvgUnit::Context context{records_.scenario, records_.system, records_.readMes, records_.config, *ScriptFileMan,
                              avgHost_, SharedRandom()};
    // The adventure gets the companions' raw objects, or null for any that could not be made.
    // Ownership stays in the pending screens until they are handed over.
    context.movie = ObjectOf<TMovieUnit>(pendingMovie_.get());
    context.dialog = dialog_;
    context.configMenu = ObjectOf<TConfigMenu>(pendingConfig_.get());
    context.saveMenu = ObjectOf<TSaveMenu>(pendingSave_.get());
    return Wrap<AdventureAdapter>(MakeRecorded<TAvgUnit>(context), adventure_);
}

std::unique_ptr<ConfigScreen> FormScreenMaker::MakeConfigMenu()
{
    // Moving out leaves the pending slot null. The next request therefore makes a fresh screen,
    // e.g. the title flow's second configuration menu.
    if (pendingConfig_ != nullptr)
        return std::move(pendingConfig_);
    return Wrap<ConfigAdapter>(MakeOwned<TConfigMenu>(services_, records_.config));
}

std::unique_ptr<SaveScreen> FormScreenMaker::MakeSaveMenu()
{
    if (pendingSave_ != nullptr)
        return std::move(pendingSave_);
    return Wrap<SaveAdapter>(MakeOwned<TSaveMenu>(services_, records_.scenario));
}

std::unique_ptr<MovieScreen> FormScreenMaker::MakeMovie()
{
    if (pendingMovie_ != nullptr)
        return std::move(pendingMovie_);
    return Wrap<MovieAdapter>(MakeVCL<TMovieUnit>(), movieHost_, movie_);
}

std::unique_ptr<MusicScreen> FormScreenMaker::MakeMusic()
{
    return Wrap<MusicAdapter>(MakeVCL<TMusicUnit>(), music_);
}

std::unique_ptr<TitleScreen> FormScreenMaker::MakeTitle()
{
    // `TTitleMenu` takes the dialog by reference, so no title can be made before a dialog exists.
    if (dialog_ == nullptr)
        return nullptr;
    return Wrap<TitleAdapter>(MakeOwned<TTitleMenu>(services_, titleHost_, records_.config, *dialog_));
}

std::unique_ptr<NameEntryScreen> FormScreenMaker::MakeNameEntry()
{
    return Wrap<NameEntryAdapter>(MakeOwned<TNameEntryMenu>(services_));
}

std::unique_ptr<ScoreScreen> FormScreenMaker::MakeScoreMenu()
{
    // The score screen reads the system records and is published into `scores_` for `Scores()`.
    return Wrap<ScoreAdapter>(MakeOwned<TSongScoreMenu>(services_, records_.system), scores_);
}
