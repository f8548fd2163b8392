// async_owner_check: every coroutine task of the program has an owner, read from the code's types.
//
// A coroutine task that nobody awaits runs on unowned: nothing catches what it throws and nothing drops it
// when the screen or notifier that started it goes, so it may resume into freed memory. This tool parses the
// program's units with clang (the commands of a build folder's compile_commands.json) and holds every task
// to a narrow set of forms, each of which can be read off one statement, so that no path through the code
// can leave a task behind. A task is a QCoro::Task or any other coroutine type whose coroutine may start
// before anyone awaits it: its promise_type (its own or a base class's) has an initial_suspend() that is not
// std::suspend_always, or it is a type of the program's own whose own code can start it (see
// UnitCheck::codeStartsIt: a start() or a destructor that resumes its handle, a handle handed to Qt).
//   - a task is made and, in the same statement, awaited (co_await), returned (return / co_return), or
//     handed to the async library (src/platform/async: spawn, startOwned, withTimeout, SharedTask, …) or to a
//     function of the program whose parameter is a task; a task a co_await gives (of a Task<Task<>>) is made
//     there;
//   - a task may be named (GCC 12 needs it for some awaits): a local variable made by its own declaration
//     statement and used once, by the statement that runs next in the same block (only declarations that
//     cannot fail may come between), which awaits, returns or hands it on as above whenever it runs: in an
//     expression, a declaration, a return or the condition of an `if` or `switch`, never in a branch of
//     one, a loop or a lambda; and which holds no throw that may come first (none in it, in the head of an
//     `if` or `switch`, or in a lambda called there);
//   - a task parameter likewise, by the first statement of the function's body (looking into a leading
//     block, try block or the branch an `if constexpr` keeps).
// A task is never inside another type: no member, static, container, optional, pair, lambda capture or
// function result keeps one (work that runs side by side is a SharedTask each), never cast to void,
// assigned to std::ignore or given to any other function. A callable whose call makes a task (a coroutine
// lambda, a member or function pointer, a std::bind of one, a std::function or variable holding one) is
// called, stored, or handed to the async library or to a function of the program that takes such a
// callable; never to Qt (a signal, a timer, a queued call) or anything else that calls it and drops the
// task.
//
// A SharedTask made from a task starts that task's work and lets it run on detached, under the chain of
// whatever runs the statement. So its work is given an owner as it is made (startOwned(owner, …)), or it is
// made where an owner's chain runs: in a coroutine, in a plain function of the unit alone (internal
// linkage, or a private member) that is never named but to be called and only coroutines or other such
// functions call, or in a lambda one of these runs at once (calls where it is written, or hands as it is
// written to std::transform, std::for_each, std::for_each_n, std::generate, std::generate_n or
// std::invoke). And the SharedTask goes where a task may go: awaited, returned or handed on (to the
// library, or to a function of the program that takes a SharedTask) where it is made, or kept by a
// variable or member some use of which, in the unit, awaits it, returns it or hands it on (a use inside a
// lambda counts for a member only). A SharedTask a function returns was checked where it was made; its
// copies may be dropped.
//
// Only the library calls its detail::guardSpawned (and the library and the providers detail::runDetached),
// and Lifetime::unowned() comes with a comment "unowned: <reason>" on its line or the comment lines just
// above (read as comments: not inside a string literal), which names what ends the work: an owner, a
// signal, a timer ("… ends when the panel goes").
//
// QCoro's own waits (a timer, a signal, a reply, a future, …) resume a chain whatever became of its owner, so
// outside the library no file includes a QCoro header but the task's, known by the file an include opens in
// QCoro's folders however it is spelt (<qcoro/qcorotimer.h>, <QCoroTimer>, <QCoro/QCoroCore>, <QCoro>, …).
//
// What this reading does not see:
//   - it reads one unit at a time: a private member is taken to be called from its own unit only, and a
//     member that keeps a SharedTask counts as awaited only through the uses in the unit that stores into it;
//   - a variable or member that keeps a SharedTask needs some use that awaits it, not one on every path: one
//     awaited on one branch only, or after something that may throw, passes (its work is owned all the same;
//     what it throws on the other paths goes unheard), and a SharedTask a function returns may be dropped by
//     its caller, as the check cannot tell a copy the function also keeps from the only one;
//   - it follows tasks through variables, members, containers, references and the program's calls, not
//     through a pointer to a variable (`&kept`), a pointer to a function or a type-erased holder (std::any,
//     QVariant);
//   - a coroutine type is known by its member promise_type (its own or a base class's): one whose promise only
//     a std::coroutine_traits specialization names is not; a promise whose initial_suspend() gives anything
//     but std::suspend_always counts as starting at once; a library's type that waits to be awaited is taken
//     to start only when awaited (its code is not read);
//   - a throw in the statement that hands a named task on is seen as a throw written there (or in a lambda
//     called there), not as a call that may throw;
//   - an "unowned:" reason is read as words: whether it names something that ends the work, not whether that
//     thing really does ("it ends when the story ends" passes);
//   - code under a condition that none of the configurations read sets (`#if 0`, __SANITIZE_THREAD__, a
//     platform other than Linux and Windows) is not read;
//   - a template is read in the instantiations its unit makes, and only the selected folders are read.
//
// Each unit is read three times: as the build folder compiles it, in the other configuration (a Debug
// command with NDEBUG and QT_NO_DEBUG defined, a Release one without them) and in the sanitizer build's (a
// Debug command with -fsanitize=address,undefined), so that code only one of them compiles is read as well.
// The sources read with given flags (the third form) are read in the first two.
//
//   async_owner_check --build <build folder> --root <checkout> [--jobs N] [--cache <folder>]
//                     [--prelude <header>]... [--select <folder>]... [--skip <folder>]...
//   async_owner_check --build <build folder> --root <checkout> --verify <source>...
//   async_owner_check --build <build folder> --root <checkout> <source>... -- <compiler flags>
//
// The first form checks the units of the build folder whose source lies under a selected folder (relative to
// the checkout, or to the build folder for generated combined units), other than autogen units; the second
// checks the given sources and compares the findings in them with their "expect: <rule>" comments, or
// "expect@+N: <rule>" for the N-th line below (the check's own tests); the third reads the given sources with
// the given flags instead of the build's (the sources only Windows builds, for clang's MinGW target).
// Findings are printed as "<file>:<line>:<column>: <rule>: <message>"; the exit status is 1 when there is
// any (or any mismatch), 2 on a usage or parse error.
#include <clang/AST/ASTConsumer.h>
#include <clang/AST/ASTContext.h>
#include <clang/AST/DeclTemplate.h>
#include <clang/AST/ExprCXX.h>
#include <clang/AST/ParentMapContext.h>
#include <clang/AST/RecursiveASTVisitor.h>
#include <clang/AST/StmtCXX.h>
#include <clang/Basic/Diagnostic.h>
#include <clang/Basic/SourceManager.h>
#include <clang/Basic/Version.h>
#include <clang/Frontend/CompilerInstance.h>
#include <clang/Frontend/FrontendAction.h>
#include <clang/Frontend/FrontendActions.h>
#include <clang/Frontend/Utils.h>
#include <clang/Lex/Lexer.h>
#include <clang/Lex/PPCallbacks.h>
#include <clang/Lex/Preprocessor.h>
#include <clang/Sema/Sema.h>
#include <clang/Tooling/ArgumentsAdjusters.h>
#include <clang/Tooling/CompilationDatabase.h>
#include <clang/Tooling/JSONCompilationDatabase.h>
#include <clang/Tooling/Tooling.h>
#include <llvm/ADT/DenseMap.h>
#include <llvm/ADT/SmallString.h>
#include <llvm/Support/FileSystem.h>
#include <llvm/Support/Format.h>
#include <llvm/Support/MemoryBuffer.h>
#include <llvm/Support/Path.h>
#include <llvm/Support/Process.h>
#include <llvm/Support/ThreadPool.h>
#include <llvm/Support/VirtualFileSystem.h>
#include <llvm/Support/raw_ostream.h>
#include <llvm/Support/xxhash.h>
#include <utime.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#ifndef ASYNC_OWNER_CHECK_SOURCE_HASH
#error "ASYNC_OWNER_CHECK_SOURCE_HASH identifies this source, for the findings kept from one run to the next"
#endif
#ifndef ASYNC_OWNER_CHECK_RESOURCE_DIR
#error "ASYNC_OWNER_CHECK_RESOURCE_DIR names clang's resource folder (its own headers)"
#endif

using namespace clang;

namespace {

// Where a declaration or expression lies.
enum class Area {
  Outside,  // system headers, Qt, QCoro, generated files: not checked, bodies skipped
  Library,  // the async library: trusted, bodies skipped
  Checked,  // the program
};

struct Config {
  std::string root;      // absolute, ends with '/'
  std::string buildDir;  // absolute, ends with '/'
  std::vector<std::string> library{"src/platform/async/"};  // trusted: the async library itself
  unsigned jobs = 0;
  bool verify = false;
  bool stats = false;
  std::vector<std::string> select;
  std::vector<std::string> skip;
  std::vector<std::string> files;
  std::vector<std::string> prelude;  // headers precompiled with the build's force-included one
};

// Functions of the library's detail namespace, and where else they may be named.
struct Restricted {
  const char* name;
  std::vector<std::string> alsoAllowedIn;
  const char* advice;
};
const std::vector<Restricted>& restrictedFunctions() {
  static const std::vector<Restricted> list{
      {"orvo::detail::guardSpawned", {}, "start detached work with spawn"},
      {"orvo::detail::runDetached", {"src/platform/reactive/"}, "start detached work with spawn"},
  };
  return list;
}

struct Finding {
  std::string file;  // relative to the checkout when inside it
  unsigned line = 0;
  unsigned column = 0;
  std::string rule;
  std::string message;

  friend bool operator<(const Finding& a, const Finding& b) {
    return std::tie(a.file, a.line, a.column, a.rule, a.message) <
           std::tie(b.file, b.line, b.column, b.rule, b.message);
  }
};

bool startsWith(llvm::StringRef text, llvm::StringRef prefix) { return text.startswith(prefix); }

std::string absolutePath(llvm::StringRef path) {
  llvm::SmallString<256> real;
  if (!llvm::sys::fs::real_path(path, real)) return std::string(real);
  llvm::SmallString<256> absolute(path);
  llvm::sys::fs::make_absolute(absolute);
  llvm::sys::path::remove_dots(absolute, true);
  return std::string(absolute);
}

// ---------------------------------------------------------------------------------------------------------
// Types

const NamespaceDecl* topNamespace(const DeclContext* context) {
  const NamespaceDecl* last = nullptr;
  for (; context; context = context->getParent()) {
    if (const auto* ns = dyn_cast<NamespaceDecl>(context)) last = ns;
  }
  return last;
}

// The record a type names, also where the type is a template's own dependent form (a promise type written
// inside a class template).
const CXXRecordDecl* recordOf(QualType type) {
  if (type.isNull()) return nullptr;
  type = type.getNonReferenceType();
  if (const CXXRecordDecl* record = type->getAsCXXRecordDecl()) return record;
  if (const auto* specialization = type->getAs<TemplateSpecializationType>()) {
    if (const auto* pattern =
            dyn_cast_or_null<ClassTemplateDecl>(specialization->getTemplateName().getAsTemplateDecl())) {
      return pattern->getTemplatedDecl();
    }
  }
  return nullptr;
}

// A record's definition; for a template specialization nobody completed, the template's own.
const CXXRecordDecl* definitionOf(const CXXRecordDecl* record) {
  if (!record) return nullptr;
  if (const CXXRecordDecl* definition = record->getDefinition()) return definition;
  if (const auto* specialization = dyn_cast<ClassTemplateSpecializationDecl>(record)) {
    return specialization->getSpecializedTemplate()->getTemplatedDecl()->getDefinition();
  }
  return nullptr;
}

bool isStdRecord(const CXXRecordDecl* record, llvm::StringRef name) {
  if (!record || !record->getIdentifier() || record->getName() != name) return false;
  const NamespaceDecl* ns = topNamespace(record->getDeclContext());
  return ns && ns->getName() == "std";
}

// Whether a coroutine promise waits to be awaited before its coroutine's first step: its initial_suspend()
// gives std::suspend_always. Empty when the promise (or its bases) has none the check can read.
std::optional<bool> promiseWaitsToBeAwaited(const CXXRecordDecl* promise, int depth = 0) {
  const CXXRecordDecl* definition = definitionOf(promise);
  if (!definition || depth > 8) return std::nullopt;
  for (const Decl* member : definition->decls()) {
    const FunctionDecl* function = member->getAsFunction();
    if (!function || !function->getIdentifier() || function->getName() != "initial_suspend") continue;
    return isStdRecord(recordOf(function->getReturnType()), "suspend_always");
  }
  for (const CXXBaseSpecifier& base : definition->bases()) {
    if (std::optional<bool> waits = promiseWaitsToBeAwaited(recordOf(base.getType()), depth + 1)) return waits;
  }
  return std::nullopt;
}

// The promise type a coroutine type names: its member promise_type, declared in it (a nested class, an alias or
// a using-declaration) or inherited from a base class. `found` is false when it names none; `promise` is null
// when it names one the check cannot read.
struct PromiseLookup {
  bool found = false;
  const CXXRecordDecl* promise = nullptr;
};

PromiseLookup promiseTypeOf(const CXXRecordDecl* record, int depth = 0) {
  const CXXRecordDecl* definition = definitionOf(record);
  if (!definition || depth > 8) return {};
  for (const Decl* member : definition->decls()) {
    const auto* named = dyn_cast<NamedDecl>(member);
    if (!named || isa<UsingDecl>(named) || !named->getIdentifier() || named->getName() != "promise_type") continue;
    // A class's own name, as seen inside it, is no member.
    if (const auto* nested = dyn_cast<CXXRecordDecl>(named); nested && nested->isInjectedClassName()) continue;
    if (const auto* shadow = dyn_cast<UsingShadowDecl>(named)) named = shadow->getTargetDecl();
    PromiseLookup lookup{true, nullptr};
    if (const auto* alias = dyn_cast<TypedefNameDecl>(named)) {
      lookup.promise = recordOf(alias->getUnderlyingType());
    } else if (const auto* nested = dyn_cast<CXXRecordDecl>(named)) {
      lookup.promise = nested;
    }
    return lookup;
  }
  for (const CXXBaseSpecifier& base : definition->bases()) {
    if (PromiseLookup inherited = promiseTypeOf(recordOf(base.getType()), depth + 1); inherited.found) return inherited;
  }
  return {};
}

// Coroutine types are found once per record and unit; a unit is read by one thread from start to end.
thread_local std::map<const CXXRecordDecl*, bool> coroutineTypes;
// Whether the code of a coroutine type whose promise waits to be awaited can start it all the same (see
// UnitCheck::codeStartsIt): set by the check of the unit being read.
thread_local std::function<bool(const CXXRecordDecl* type, const CXXRecordDecl* promise)> startsWithoutAnAwait;

// A type with a coroutine promise (a member promise_type, its own or a base class's) whose coroutine may run
// before anyone awaits it: every coroutine type but those whose promise suspends first and whose own code
// never resumes it.
bool isEagerCoroutineType(const CXXRecordDecl* record) {
  if (auto found = coroutineTypes.find(record); found != coroutineTypes.end()) return found->second;
  coroutineTypes[record] = false;  // cuts recursion through the type's own code
  bool eager = false;
  if (const PromiseLookup lookup = promiseTypeOf(record); lookup.found) {
    eager = !promiseWaitsToBeAwaited(lookup.promise).value_or(false) ||
            (startsWithoutAnAwait && startsWithoutAnAwait(definitionOf(record), lookup.promise));
  }
  coroutineTypes[record] = eager;
  return eager;
}

// A coroutine task: QCoro::Task, or any type of the program's or a library's whose coroutine starts at once.
bool isTaskRecord(const CXXRecordDecl* record) {
  if (!record || record->isLambda()) return false;
  if (const auto* specialization = dyn_cast<ClassTemplateSpecializationDecl>(record)) {
    const ClassTemplateDecl* pattern = specialization->getSpecializedTemplate();
    const auto* ns = dyn_cast<NamespaceDecl>(pattern->getDeclContext());
    if (pattern->getName() == "Task" && ns && ns->getName() == "QCoro" && ns->getParent()->isTranslationUnit())
      return true;
  }
  return isEagerCoroutineType(record);
}

// A coroutine task, or a reference to one.
bool isTask(QualType type) {
  if (type.isNull()) return false;
  type = type.getNonReferenceType().getCanonicalType();
  return isTaskRecord(type->getAsCXXRecordDecl());
}

// The async library's SharedTask: a task's work, started where the SharedTask is made, and its outcome shared.
bool isSharedTaskRecord(const CXXRecordDecl* record) {
  const auto* specialization = dyn_cast_or_null<ClassTemplateSpecializationDecl>(record);
  if (!specialization) return false;
  const ClassTemplateDecl* pattern = specialization->getSpecializedTemplate();
  const auto* ns = dyn_cast<NamespaceDecl>(pattern->getDeclContext());
  return pattern->getName() == "SharedTask" && ns && ns->getName() == "orvo" && ns->getParent()->isTranslationUnit();
}

bool isSharedTask(QualType type) {
  if (type.isNull()) return false;
  return isSharedTaskRecord(type.getNonReferenceType().getCanonicalType()->getAsCXXRecordDecl());
}

// A std::coroutine_handle (of any promise, or of none), or something that keeps one: a pointer, an array, a
// class template instance over one (a container, a pair, …). Read in a template's own dependent form too.
bool holdsHandle(QualType type, int depth = 0) {
  if (type.isNull() || depth > 8) return false;
  type = type.getNonReferenceType();
  if (const auto* pointer = type->getAs<PointerType>()) return holdsHandle(pointer->getPointeeType(), depth + 1);
  if (const ArrayType* array = type->getAsArrayTypeUnsafe()) return holdsHandle(array->getElementType(), depth + 1);
  if (isStdRecord(recordOf(type), "coroutine_handle")) return true;
  auto anyArgument = [depth](llvm::ArrayRef<TemplateArgument> arguments) {
    for (const TemplateArgument& argument : arguments) {
      if (argument.getKind() == TemplateArgument::Type && holdsHandle(argument.getAsType(), depth + 1)) return true;
      if (argument.getKind() == TemplateArgument::Pack) {
        for (const TemplateArgument& inner : argument.pack_elements()) {
          if (inner.getKind() == TemplateArgument::Type && holdsHandle(inner.getAsType(), depth + 1)) return true;
        }
      }
    }
    return false;
  };
  if (const auto* specialization = type->getAs<TemplateSpecializationType>()) {
    return anyArgument(specialization->template_arguments());
  }
  if (const auto* specialization = dyn_cast_or_null<ClassTemplateSpecializationDecl>(type->getAsCXXRecordDecl())) {
    return anyArgument(specialization->getTemplateArgs().asArray());
  }
  return false;
}

class TypeReader {
 public:
  // A task, or something that keeps one: a pointer, an array or a class template instance (optional,
  // vector, unique_ptr, …) over a task. The signature of a callable (std::function's argument) keeps none.
  bool holdsTask(QualType type) { return holds(type, Kind::Task, 0); }
  // Something whose call makes a task: a function or member pointer, a lambda or functor, a std::function,
  // a std::bind result, or a class template instance over one of these.
  bool holdsTaskCallable(QualType type) { return holds(type, Kind::Callable, 0); }
  // A SharedTask, or something that keeps one (an optional, a container of them, …).
  bool holdsSharedTask(QualType type) { return holds(type, Kind::Shared, 0); }
  static bool returnsTask(const FunctionDecl* function) { return function && isTask(function->getReturnType()); }

 private:
  enum class Kind { Task, Callable, Shared };

  bool holds(QualType type, Kind kind, int depth) {
    if (type.isNull() || depth > 8) return false;
    type = type.getCanonicalType();
    const Type* key = type.getTypePtr();
    auto& cache = caches_[static_cast<int>(kind)];
    if (auto found = cache.find(key); found != cache.end()) return found->second;
    cache[key] = false;  // cuts recursion through a type that refers to itself
    const bool result = compute(type, kind, depth);
    cache[key] = result;
    return result;
  }

  bool compute(QualType type, Kind kind, int depth) {
    if (const auto* reference = type->getAs<ReferenceType>()) return holds(reference->getPointeeType(), kind, depth + 1);
    if (const auto* pointer = type->getAs<PointerType>()) return holds(pointer->getPointeeType(), kind, depth + 1);
    if (const auto* member = type->getAs<MemberPointerType>()) return holds(member->getPointeeType(), kind, depth + 1);
    if (const auto* array = dyn_cast<ArrayType>(type.getTypePtr())) return holds(array->getElementType(), kind, depth + 1);
    if (const auto* function = type->getAs<FunctionProtoType>()) {
      if (kind != Kind::Callable) return false;
      // std::bind keeps its callable as the result of a function type: F(Args...).
      return isTask(function->getReturnType()) || holds(function->getReturnType(), kind, depth + 1);
    }
    const CXXRecordDecl* record = type->getAsCXXRecordDecl();
    if (!record) return false;
    switch (kind) {
      case Kind::Task:
        if (isTaskRecord(record)) return true;
        break;
      case Kind::Shared:
        if (isSharedTaskRecord(record)) return true;
        break;
      case Kind::Callable:
        if (isTaskRecord(record)) return false;
        if (record->isLambda()) return lambdaReturnsTask(record);
        if (record->hasDefinition()) {
          for (const CXXMethodDecl* method : record->methods()) {
            if (method->getOverloadedOperator() == OO_Call && returnsTask(method)) return true;
          }
        }
        break;
    }
    if (const auto* specialization = dyn_cast<ClassTemplateSpecializationDecl>(record)) {
      for (const TemplateArgument& argument : specialization->getTemplateArgs().asArray()) {
        if (argument.getKind() == TemplateArgument::Type && holds(argument.getAsType(), kind, depth + 1)) return true;
        if (argument.getKind() == TemplateArgument::Pack) {
          for (const TemplateArgument& inner : argument.pack_elements()) {
            if (inner.getKind() == TemplateArgument::Type && holds(inner.getAsType(), kind, depth + 1)) return true;
          }
        }
      }
    }
    return false;
  }

  static bool lambdaReturnsTask(const CXXRecordDecl* lambda) {
    if (const FunctionTemplateDecl* generic = lambda->getDependentLambdaCallOperator()) {
      if (isTask(generic->getTemplatedDecl()->getReturnType())) return true;
      for (const FunctionDecl* specialization : generic->specializations()) {
        if (returnsTask(specialization)) return true;
      }
      return false;
    }
    return returnsTask(lambda->getLambdaCallOperator());
  }

  std::map<const Type*, bool> caches_[3];
};

// ---------------------------------------------------------------------------------------------------------
// Places

class Places {
 public:
  Places(const Config& config, const SourceManager& sources) : config_(config), sources_(sources) {}

  Area areaOf(SourceLocation location) {
    if (location.isInvalid()) return Area::Outside;
    const FileID file = sources_.getFileID(sources_.getExpansionLoc(location));
    return entryOf(file).area;
  }
  Area areaOf(const Decl* decl) { return decl ? areaOf(decl->getLocation()) : Area::Outside; }

  // The file (relative to the checkout when inside it), or empty.
  const std::string& fileOf(SourceLocation location) {
    const FileID file = sources_.getFileID(sources_.getExpansionLoc(location));
    return entryOf(file).relative;
  }

  bool inFolder(SourceLocation location, const std::string& folder) { return startsWith(fileOf(location), folder); }

 private:
  struct Entry {
    Area area = Area::Outside;
    std::string relative;
  };

  const Entry& entryOf(FileID file) {
    auto found = entries_.find(file);
    if (found != entries_.end()) return found->second;
    Entry entry;
    if (const FileEntry* fileEntry = sources_.getFileEntryForID(file)) {
      std::string path(fileEntry->tryGetRealPathName());
      if (path.empty()) path = absolutePath(fileEntry->getName());
      if (startsWith(path, config_.root) && !startsWith(path, config_.buildDir)) {
        entry.relative = path.substr(config_.root.size());
        entry.area = Area::Checked;
        for (const std::string& folder : config_.library) {
          if (startsWith(entry.relative, folder)) entry.area = Area::Library;
        }
      } else {
        entry.relative = path;
      }
    }
    return entries_.emplace(file, std::move(entry)).first->second;
  }

  const Config& config_;
  const SourceManager& sources_;
  std::map<FileID, Entry> entries_;
};

// ---------------------------------------------------------------------------------------------------------
// The check of one unit

enum class Fate { Consumed, Neutral, Dropped };

struct Outcome {
  Fate fate = Fate::Neutral;
  std::string why;       // for Dropped
  SourceLocation where;  // for Dropped: the expression handed over
};

Outcome consumed() { return {Fate::Consumed, {}, {}}; }
Outcome neutral() { return {Fate::Neutral, {}, {}}; }
Outcome dropped(std::string why, SourceLocation where) { return {Fate::Dropped, std::move(why), where}; }

// Of two fates of one node (a node shared by two parents): the one that keeps the task.
Outcome better(Outcome a, Outcome b) {
  auto rank = [](Fate fate) { return fate == Fate::Consumed ? 2 : fate == Fate::Dropped ? 1 : 0; };
  return rank(b.fate) > rank(a.fate) ? b : a;
}

std::string nameOf(const NamedDecl* decl) {
  if (!decl) return "?";
  std::string name = decl->getQualifiedNameAsString();
  return name.empty() ? std::string("?") : name;
}

bool isStdFunction(const FunctionDecl* function, std::initializer_list<llvm::StringRef> names) {
  if (!function || !function->getIdentifier()) return false;
  const NamespaceDecl* ns = topNamespace(function->getDeclContext());
  if (!ns || ns->getName() != "std") return false;
  for (llvm::StringRef name : names) {
    if (function->getName() == name) return true;
  }
  return false;
}

// Calls that only pass their argument on: a task or callable given to one is where the call's result goes.
bool isForwarding(const FunctionDecl* function) { return isStdFunction(function, {"move", "forward", "as_const"}); }
bool isAwaitTransform(const FunctionDecl* function) {
  return function && function->getIdentifier() && function->getName() == "await_transform";
}
bool isCallableWrapper(const FunctionDecl* function) {
  return isStdFunction(
      function, {"move", "forward", "as_const", "bind", "bind_front", "bind_back", "ref", "cref", "mem_fn", "not_fn"});
}

// Whether code resumes a coroutine handle or lets one out (see UnitCheck::codeStartsIt); `records` are the
// type's own.
class HandleUses : public RecursiveASTVisitor<HandleUses> {
 public:
  explicit HandleUses(const std::vector<const CXXRecordDecl*>& records) : records_(records) {}
  bool found = false;

  bool VisitMemberExpr(MemberExpr* member) {
    if (holdsHandle(member->getBase()->getType()) && startsByName(member->getMemberNameInfo().getAsString()))
      found = true;
    return !found;
  }
  bool VisitCXXDependentScopeMemberExpr(CXXDependentScopeMemberExpr* member) {
    if (startsByName(member->getMember().getAsString())) found = true;
    return !found;
  }
  bool VisitUnresolvedMemberExpr(UnresolvedMemberExpr* member) {
    if (startsByName(member->getName().getAsString())) found = true;
    return !found;
  }
  bool VisitCallExpr(CallExpr* call) {
    if (holdsHandle(call->getCallee()->getType())) found = true;  // a handle called
    if (const auto* operatorCall = dyn_cast<CXXOperatorCallExpr>(call)) {
      if (operatorCall->getOperator() == OO_Call && holdsHandle(operatorCall->getArg(0)->getType())) found = true;
      // Comparing handles, or copying one handle into another, lets nothing out.
      if (isComparisonOrAssignment(operatorCall->getOperator()) && onlyHandles(operatorCall)) return !found;
    }
    if (!found && anyHandle(call->arguments()) && !mayTakeHandle(call)) found = true;
    return !found;
  }
  bool VisitCXXConstructExpr(CXXConstructExpr* construct) {
    if (!holdsHandle(construct->getType()) && !isOwn(construct->getType()) && anyHandle(construct->arguments()))
      found = true;
    return !found;
  }
  bool VisitCXXUnresolvedConstructExpr(CXXUnresolvedConstructExpr* construct) {
    if (!holdsHandle(construct->getType()) && !isOwn(construct->getType()) && anyHandle(construct->arguments()))
      found = true;
    return !found;
  }
  bool VisitInitListExpr(InitListExpr* list) {
    if (!holdsHandle(list->getType()) && !isOwn(list->getType()) && anyHandle(list->inits())) found = true;
    return !found;
  }
  bool VisitDeclRefExpr(DeclRefExpr* reference) {
    if (const auto* variable = dyn_cast<VarDecl>(reference->getDecl());
        variable && variable->hasGlobalStorage() && holdsHandle(variable->getType())) {
      found = true;
    }
    return !found;
  }
  bool VisitReturnStmt(ReturnStmt* statement) {
    if (statement->getRetValue() && holdsHandle(statement->getRetValue()->getType())) found = true;
    return !found;
  }

 private:
  static bool startsByName(const std::string& name) {
    return name == "resume" || name == "operator()" || name == "address";
  }
  static bool isComparisonOrAssignment(OverloadedOperatorKind op) {
    switch (op) {
      case OO_Equal:
      case OO_EqualEqual:
      case OO_ExclaimEqual:
      case OO_Exclaim:
      case OO_Less:
      case OO_Greater:
      case OO_LessEqual:
      case OO_GreaterEqual:
      case OO_Spaceship:
      case OO_AmpAmp:
      case OO_PipePipe:
        return true;
      default:
        return false;
    }
  }
  static bool onlyHandles(const CallExpr* call) {
    for (const Expr* argument : call->arguments()) {
      if (!holdsHandle(argument->getType()) && !argument->getType()->isNullPtrType()) return false;
    }
    return true;
  }
  template <typename Range>
  static bool anyHandle(Range arguments) {
    for (const Expr* argument : arguments) {
      if (argument && holdsHandle(argument->getType())) return true;
    }
    return false;
  }
  bool isOwn(QualType type) const { return isOwnRecord(recordOf(type)); }
  bool isOwnRecord(const CXXRecordDecl* record) const {
    if (!record) return false;
    if (const CXXRecordDecl* pattern = record->getTemplateInstantiationPattern()) record = pattern;
    record = definitionOf(record);
    return std::find(records_.begin(), records_.end(), record) != records_.end();
  }
  // A call a handle may be given to without going anywhere: the handle's own, the type's own, or the
  // standard library's move, forward, exchange and swap.
  bool mayTakeHandle(const CallExpr* call) const {
    static const std::set<std::string> passing{"move", "forward", "exchange", "swap"};
    if (const FunctionDecl* callee = call->getDirectCallee()) {
      if (isStdFunction(callee, {"move", "forward", "exchange", "swap"})) return true;
      if (const auto* method = dyn_cast<CXXMethodDecl>(callee)) {
        return isStdRecord(method->getParent(), "coroutine_handle") || isOwnRecord(method->getParent());
      }
      return false;
    }
    if (const auto* lookup = dyn_cast<UnresolvedLookupExpr>(call->getCallee()->IgnoreParenImpCasts())) {
      return lookup->getName().getAsIdentifierInfo() && passing.count(lookup->getName().getAsString());
    }
    return false;
  }

  const std::vector<const CXXRecordDecl*>& records_;
};

class UnitCheck : public RecursiveASTVisitor<UnitCheck> {
 public:
  UnitCheck(const Config& config, ASTContext& context, Sema& sema, std::vector<Finding>& findings)
      : context_(context),
        sema_(sema),
        sources_(context.getSourceManager()),
        places_(config, sources_),
        findings_(findings) {
    coroutineTypes.clear();  // the records of the unit read before are gone
    startsWithoutAnAwait = [this](const CXXRecordDecl* type, const CXXRecordDecl* promise) {
      return codeStartsIt(type, promise);
    };
  }
  ~UnitCheck() { startsWithoutAnAwait = nullptr; }
  UnitCheck(const UnitCheck&) = delete;
  UnitCheck& operator=(const UnitCheck&) = delete;

  bool shouldVisitTemplateInstantiations() const { return true; }
  bool shouldVisitImplicitCode() const { return false; }

  void run() {
    std::vector<Decl*> scope;
    // The unit's own declarations: none of the precompiled header's is the program's.
    for (Decl* decl : context_.getTranslationUnitDecl()->noload_decls()) {
      if (places_.areaOf(decl) == Area::Checked) scope.push_back(decl);
    }
    context_.setTraversalScope(scope);
    for (Decl* decl : scope) TraverseDecl(decl);
    for (const VarDecl* variable : taskVariables_) checkTaskVariable(variable);
    for (const auto& [parameter, function] : taskParameters_) checkTaskParameter(parameter, function);
    for (const auto& [variable, where] : sharedVariables_) checkSharedVariable(variable, where);
    for (const auto& [field, where] : sharedFieldStores_) checkSharedField(field, where);
    if (!sharedMakings_.empty()) {
      findPlainFunctionsRunByOwners();
      for (const Expr* making : sharedMakings_) checkSharedMaking(making);
    }
  }

  // Only the program's own code, and only where its types are known: a template is checked through its
  // instantiations.
  bool TraverseDecl(Decl* decl) {
    if (!decl) return true;
    if (!isa<TranslationUnitDecl>(decl) && places_.areaOf(decl) != Area::Checked) return true;
    if (const auto* context = dyn_cast<DeclContext>(decl); context && context->isDependentContext()) return true;
    return RecursiveASTVisitor::TraverseDecl(decl);
  }

  // A generic lambda's body is checked in each of its instantiations.
  bool TraverseLambdaExpr(LambdaExpr* lambda) {
    lambdas_[lambda->getLambdaClass()] = lambda;
    WalkUpFromLambdaExpr(lambda);
    for (const LambdaCapture& capture : lambda->captures()) {
      if (capture.capturesVariable() && lambda->isInitCapture(&capture)) TraverseDecl(capture.getCapturedVar());
    }
    if (FunctionTemplateDecl* generic = lambda->getDependentCallOperator()) {
      for (FunctionDecl* specialization : generic->specializations()) TraverseDecl(specialization);
      return true;
    }
    CXXMethodDecl* call = lambda->getCallOperator();
    checkParameters(call);
    checkResult(call);
    return TraverseStmt(lambda->getBody());
  }

  bool VisitFunctionDecl(FunctionDecl* function) {
    checkParameters(function);
    checkResult(function);
    return true;
  }

  bool VisitVarDecl(VarDecl* variable) {
    if (isa<ParmVarDecl>(variable)) return true;  // checkParameters
    if (places_.areaOf(variable) != Area::Checked) return true;
    const QualType type = variable->getType();
    const bool task = isTask(type);
    if (!task && !types_.holdsTask(type)) return true;
    const std::string name = "'" + variable->getNameAsString() + "'";
    const std::string kept = task ? "a task" : "tasks in a " + type.getAsString();
    if (variable->hasGlobalStorage()) {
      report(variable->getLocation(), "task-storage", name + " keeps " + kept + " in a static, where nothing owns it");
    } else if (variable->isInitCapture()) {
      report(variable->getLocation(), "task-storage",
             "lambda capture " + name + " keeps " + kept +
                 ", which runs on unowned unless the lambda is called: await the task where it is made");
    } else if (!task) {
      report(variable->getLocation(), "task-storage", name + " keeps " + kept + kStorageAdvice);
    } else if (type->isReferenceType()) {
      report(variable->getLocation(), "task-storage",
             name + " refers to a task kept elsewhere: a task is awaited, returned or handed on where it is made");
    } else {
      taskVariables_.push_back(variable);
    }
    return true;
  }

  bool VisitFieldDecl(FieldDecl* field) {
    if (field->getParent()->isLambda() || places_.areaOf(field) != Area::Checked) return true;
    if (types_.holdsTask(field->getType())) {
      report(field->getLocation(), "task-member",
             "member '" + field->getNameAsString() +
                 "' keeps a task, which runs on unowned when its object goes: await the task where it is made, "
                 "or keep a SharedTask (src/platform/async/shared_task.h)");
    }
    return true;
  }

  // A slot or invokable is called by name (a string connection, QMetaObject::invokeMethod, moc's own code),
  // which drops what it returns.
  bool VisitCXXRecordDecl(CXXRecordDecl* record) {
    if (!record->isThisDeclarationADefinition() || places_.areaOf(record) != Area::Checked) return true;
    bool slots = false;
    for (Decl* member : record->decls()) {
      if (const auto* access = dyn_cast<AccessSpecDecl>(member)) {
        slots = annotated(access, "qt_slot");
        continue;
      }
      const FunctionDecl* function = member->getAsFunction();
      if (!TypeReader::returnsTask(function)) continue;
      if (slots || annotated(function, "qt_slot") || annotated(function, "qt_invokable") ||
          annotated(function, "qt_scriptable")) {
        report(function->getLocation(), "task-callable",
               "coroutine " + nameOf(function) +
                   " is a slot or invokable: Qt calls it by name and drops its task; make it a plain function "
                   "that starts the work with spawn");
      }
    }
    return true;
  }

  bool VisitCallExpr(CallExpr* call) {
    if (places_.areaOf(call->getBeginLoc()) != Area::Checked) return true;
    const QualType type = call->getType();
    // std::make_shared<SharedTask<…>>(task) and its kin make the SharedTask in the standard library's code.
    if (const FunctionDecl* callee = call->getDirectCallee();
        isStdFunction(callee, {"make_shared", "make_unique", "allocate_shared"}) && types_.holdsSharedTask(type)) {
      for (const Expr* argument : call->arguments()) {
        if (isTask(argument->getType())) {
          checkSharedMade(call, argument);
          break;
        }
      }
    }
    if (isTask(type) && call->isPRValue()) {
      const Outcome outcome = climbTask(DynTypedNode::create(*call), /*made=*/true, 0);
      if (outcome.fate != Fate::Consumed) {
        report(outcome.where.isValid() ? outcome.where : call->getBeginLoc(), "dropped-task",
               "the task of " + describeCall(call) + " is " + (outcome.why.empty() ? "dropped" : outcome.why) +
                   ": co_await it, return it, or start it with spawn");
      }
    } else if (types_.holdsTaskCallable(type) && !isCallableWrapper(call->getDirectCallee())) {
      checkCallable(call, describeCall(call));
    }
    return true;
  }

  bool VisitLambdaExpr(LambdaExpr* lambda) {
    if (places_.areaOf(lambda->getBeginLoc()) != Area::Checked) return true;
    if (types_.holdsTaskCallable(lambda->getType())) checkCallable(lambda, "a coroutine lambda");
    return true;
  }

  bool VisitDeclRefExpr(DeclRefExpr* reference) {
    if (places_.areaOf(reference->getBeginLoc()) != Area::Checked) return true;
    ValueDecl* decl = reference->getDecl();
    if (auto* function = dyn_cast<FunctionDecl>(decl)) {
      checkNamedFunction(reference, function);
      functionUses_[function->getCanonicalDecl()].push_back(reference);
      if (TypeReader::returnsTask(function)) checkCallable(reference, "coroutine " + nameOf(function));
    } else if (auto* variable = dyn_cast<VarDecl>(decl)) {
      if (types_.holdsSharedTask(variable->getType())) sharedUses_[variable->getCanonicalDecl()].push_back(reference);
      if (isTask(variable->getType())) {
        taskUses_[variable->getCanonicalDecl()].push_back(reference);
      } else if (!types_.holdsTask(variable->getType()) && types_.holdsTaskCallable(variable->getType())) {
        checkCallable(reference, "'" + variable->getNameAsString() + "', whose call makes a task,");
      }
    }
    return true;
  }

  bool VisitMemberExpr(MemberExpr* member) {
    if (places_.areaOf(member->getBeginLoc()) != Area::Checked) return true;
    ValueDecl* decl = member->getMemberDecl();
    if (auto* function = dyn_cast<FunctionDecl>(decl)) {
      checkNamedFunction(member, function);
      functionUses_[function->getCanonicalDecl()].push_back(member);
    } else if (auto* field = dyn_cast<FieldDecl>(decl)) {
      if (types_.holdsSharedTask(field->getType())) sharedFieldUses_[field->getCanonicalDecl()].push_back(member);
      if (!isTask(field->getType()) && types_.holdsTaskCallable(field->getType())) {
        checkCallable(member, "'" + field->getNameAsString() + "', whose call makes a task,");
      }
    }
    return true;
  }

  // A co_await whose result is a task (the outer task of a Task<Task<>>) hands that task over where it stands.
  bool VisitCoawaitExpr(CoawaitExpr* await) {
    if (places_.areaOf(await->getBeginLoc()) != Area::Checked) return true;
    if (!isTask(await->getType()) || await->isLValue()) return true;
    const Outcome outcome = climbTask(DynTypedNode::create(*await), /*made=*/true, 0);
    if (outcome.fate != Fate::Consumed) {
      report(outcome.where.isValid() ? outcome.where : await->getBeginLoc(), "dropped-task",
             "the task this co_await hands over is " + (outcome.why.empty() ? std::string("dropped") : outcome.why) +
                 ": co_await it, return it, or start it with spawn");
    }
    return true;
  }

  // A SharedTask made from a task starts that task's work where it is made and lets it run on detached: the
  // work needs an owner there (a coroutine's chain, or the owner startOwned names), and the SharedTask itself
  // goes where a task may go (awaited, returned, handed on, or kept by something that awaits it).
  bool VisitCXXConstructExpr(CXXConstructExpr* construct) {
    if (places_.areaOf(construct->getBeginLoc()) != Area::Checked) return true;
    if (construct->getNumArgs() != 1 || !isSharedTask(construct->getType())) return true;
    const CXXConstructorDecl* constructor = construct->getConstructor();
    if (!constructor || constructor->isCopyOrMoveConstructor() || !isTask(construct->getArg(0)->getType())) return true;
    checkSharedMade(construct, construct->getArg(0));
    return true;
  }

  // A SharedTask made from `work` by `making` (its construction, or std::make_shared and its kin).
  void checkSharedMade(const Expr* making, const Expr* work) {
    const SourceLocation at = making->getBeginLoc();
    if (!handedToAnOwner(work)) sharedMakings_.push_back(making);  // see checkSharedMaking
    const Outcome outcome = climbShared(DynTypedNode::create(*making), at, 0);
    if (outcome.fate == Fate::Dropped) {
      report(outcome.where.isValid() ? outcome.where : at, "dropped-task",
             "the SharedTask made here is " + outcome.why + ", so nothing hears how its work ends: co_await it, "
             "return it, or keep it where something awaits it");
    }
  }

 private:
  // --- tasks ----------------------------------------------------------------------------------------------

  static constexpr const char* kStorageAdvice =
      ", where no path is sure to await them: await each task where it is made, or keep work that runs side "
      "by side as a SharedTask each (src/platform/async/shared_task.h)";

  void checkParameters(FunctionDecl* function) {
    if (!function || !function->doesThisDeclarationHaveABody() || function->isDependentContext()) return;
    if (places_.areaOf(function) != Area::Checked) return;
    for (ParmVarDecl* parameter : function->parameters()) {
      const QualType type = parameter->getType();
      const std::string name = "parameter '" + parameter->getNameAsString() + "'";
      if (isTask(type) && !type->isReferenceType()) {
        taskParameters_.emplace_back(parameter, function);
      } else if (isTask(type)) {
        report(parameter->getLocation(), "task-storage",
               name + " refers to a task kept elsewhere: take the task by value, or take what makes it");
      } else if (types_.holdsTask(type)) {
        report(parameter->getLocation(), "task-storage",
               name + " keeps tasks in a " + type.getAsString() + kStorageAdvice);
      } else if (types_.holdsSharedTask(type)) {
        sharedVariables_.emplace_back(parameter, parameter->getLocation());
      }
    }
  }

  // A function whose result keeps a task (an optional, a pair, a container of tasks): whoever calls it may
  // take the one it awaits and leave the others.
  void checkResult(const FunctionDecl* function) {
    if (!function || function->isDependentContext() || places_.areaOf(function) != Area::Checked) return;
    if (function != function->getCanonicalDecl()) return;
    const QualType result = function->getReturnType();
    if (isTask(result) || !types_.holdsTask(result)) return;
    report(function->getLocation(), "task-storage",
           nameOf(function) + " returns tasks in a " + result.getAsString() + kStorageAdvice);
  }

  // A named task: made by its own declaration statement and used once, by what runs right after it in the
  // same block (see runsFirst), which awaits, returns or hands it on on every path through it.
  void checkTaskVariable(const VarDecl* variable) {
    const Stmt* next = nullptr;
    const auto declarations = context_.getParents(*variable);
    if (declarations.size() == 1) {
      if (const auto* declaration = declarations[0].get<DeclStmt>(); declaration && declaration->isSingleDecl()) {
        const auto blocks = context_.getParents(*declaration);
        if (blocks.size() == 1) {
          if (const auto* block = blocks[0].get<CompoundStmt>()) {
            auto it = std::find(block->body_begin(), block->body_end(), declaration);
            if (it != block->body_end()) ++it;
            while (it != block->body_end() && cannotFail(*it, variable)) ++it;
            if (it != block->body_end()) next = runsFirst(*it, variable);
          }
        }
      }
    }
    checkNamedTask(variable, next, "task '" + nameOrUnnamed(variable) + "'",
                   "is not awaited, returned or handed on by the statement right after it (on every path through "
                   "it, and nowhere else)");
  }

  // A task parameter: used once, by the first statement of the body, which awaits, returns or hands it on.
  void checkTaskParameter(const ParmVarDecl* parameter, const FunctionDecl* function) {
    checkNamedTask(parameter, runsFirst(function->getBody(), parameter),
                   "task parameter '" + nameOrUnnamed(parameter) + "'",
                   "is not awaited, returned or handed on by the first statement of the function (on every path "
                   "through it, and nowhere else)");
  }

  // The statement that runs first when `statement` runs: the first of a block (past declarations that cannot
  // fail and do not name `named`), of a try block, or of the branch an `if constexpr` keeps.
  const Stmt* runsFirst(const Stmt* statement, const VarDecl* named) {
    for (int depth = 0; statement && depth < 32; ++depth) {
      if (const auto* coroutine = dyn_cast<CoroutineBodyStmt>(statement)) {
        statement = coroutine->getBody();
      } else if (const auto* block = dyn_cast<CompoundStmt>(statement)) {
        auto it = block->body_begin();
        while (it != block->body_end() && cannotFail(*it, named)) ++it;
        statement = it == block->body_end() ? nullptr : *it;
      } else if (const auto* attempt = dyn_cast<CXXTryStmt>(statement)) {
        statement = attempt->getTryBlock();
      } else if (const auto* choice = dyn_cast<IfStmt>(statement); choice && choice->isConstexpr()) {
        const std::optional<const Stmt*> kept = choice->getNondiscardedCase(context_);
        statement = kept ? *kept : nullptr;
      } else {
        return statement;
      }
    }
    return nullptr;
  }

  // A declaration of local variables that runs no code that could throw, return or suspend, and does not
  // name `named`: clang finds that nothing it runs (its initialisers, and the destructors they may end with)
  // can throw, and it holds no co_await.
  bool cannotFail(const Stmt* statement, const VarDecl* named) {
    const auto* declaration = dyn_cast_or_null<DeclStmt>(statement);
    if (!declaration || sema_.canThrow(declaration) != CT_Cannot) return false;
    for (const Decl* decl : declaration->decls()) {
      const auto* variable = dyn_cast<VarDecl>(decl);
      if (!variable || variable->isStaticLocal() || holds(variable->getInit(), named)) return false;
    }
    return true;
  }

  // Whether `statement` holds a co_await, or names `named`.
  static bool holds(const Stmt* statement, const VarDecl* named) {
    if (!statement) return false;
    if (isa<CoroutineSuspendExpr, DependentCoawaitExpr>(statement)) return true;
    if (const auto* reference = dyn_cast<DeclRefExpr>(statement);
        reference && reference->getDecl()->getCanonicalDecl() == named->getCanonicalDecl()) {
      return true;
    }
    for (const Stmt* child : statement->children()) {
      if (holds(child, named)) return true;
    }
    return false;
  }

  void checkNamedTask(const VarDecl* variable, const Stmt* statement, const std::string& name,
                      const std::string& broken) {
    std::vector<const DeclRefExpr*> uses;
    if (auto found = taskUses_.find(variable->getCanonicalDecl()); found != taskUses_.end()) uses = found->second;
    bool kept = false;
    for (const DeclRefExpr* use : uses) {
      const Outcome outcome = climbTask(DynTypedNode::create(*use), /*made=*/false, 0);
      if (outcome.fate == Fate::Dropped) {
        report(outcome.where.isValid() ? outcome.where : use->getBeginLoc(), "dropped-task",
               name + " is " + outcome.why + ": co_await it, return it, or start it with spawn");
      }
      kept = uses.size() == 1 && outcome.fate == Fate::Consumed && statement &&
             alwaysReached(DynTypedNode::create(*use), statement);
    }
    if (!kept) {
      report(variable->getLocation(), "unawaited-task",
             name + " " + broken + ", so it may run on unowned: await the task where it is made");
    } else if (throwsAlongside(statement)) {
      report(variable->getLocation(), "unawaited-task",
             name + " is handed on by a statement that throws, maybe before the task is handed on, so it may run "
                    "on unowned: throw before the task is made, or await the task where it is made");
    }
  }

  // Whether the part of `statement` that runs with the use of a named task (all of it; of an `if` or a
  // `switch`, its head) holds a throw, which may come first: the order in which an expression's operands run
  // is not fixed. A throw inside a lambda counts when the lambda is called where it is written.
  bool throwsAlongside(const Stmt* statement) {
    if (const auto* choice = dyn_cast<IfStmt>(statement)) {
      return throwsIn(choice->getInit()) || throwsIn(choice->getConditionVariableDeclStmt()) ||
             throwsIn(choice->getCond());
    }
    if (const auto* choice = dyn_cast<SwitchStmt>(statement)) {
      return throwsIn(choice->getInit()) || throwsIn(choice->getConditionVariableDeclStmt()) ||
             throwsIn(choice->getCond());
    }
    return throwsIn(statement);
  }

  bool throwsIn(const Stmt* code) {
    if (!code) return false;
    if (isa<CXXThrowExpr>(code)) return true;
    if (const auto* lambda = dyn_cast<LambdaExpr>(code)) {
      for (const Expr* init : lambda->capture_inits()) {
        if (throwsIn(init)) return true;
      }
      return calledWhereWritten(lambda) && throwsIn(lambda->getBody());
    }
    for (const Stmt* child : code->children()) {
      if (throwsIn(child)) return true;
    }
    return false;
  }

  // Whether a lambda is called where it is written (`[&] { … }()`).
  bool calledWhereWritten(const LambdaExpr* lambda) {
    DynTypedNode node = DynTypedNode::create(*lambda);
    for (int depth = 0; depth < 8; ++depth) {
      const auto parents = context_.getParents(node);
      if (parents.empty()) return false;
      const Expr* child = node.get<Expr>();
      if (const auto* call = parents[0].get<CXXOperatorCallExpr>()) {
        return call->getOperator() == OO_Call && call->getNumArgs() > 0 && call->getArg(0) == child;
      }
      const auto* wrapper = parents[0].get<Expr>();
      if (!wrapper || !isa<ImplicitCastExpr, ParenExpr, MaterializeTemporaryExpr, CXXBindTemporaryExpr>(wrapper))
        return false;
      node = parents[0];
    }
    return false;
  }

  // Whether running `statement` always evaluates `use`: the statement is an expression, a declaration, a
  // return, or an `if` or `switch` whose condition (or initialisation) holds `use`, and `use` lies in none of
  // the branches of an expression (?:, &&, ||) nor in a lambda. A node clang shares between two parents (a
  // co_await's operand) is reached through either.
  bool alwaysReached(const DynTypedNode& node, const Stmt* statement, int depth = 0) {
    if (node.get<Stmt>() == statement)
      return isa<Expr, DeclStmt, ReturnStmt, CoreturnStmt, IfStmt, SwitchStmt>(statement);
    if (depth > 256) return false;
    const Stmt* child = node.get<Stmt>();
    const Decl* childDecl = node.get<Decl>();
    // Whether `node` is the head of an `if` or a `switch`: its initialisation, condition or condition variable.
    auto inHead = [&](const auto* choice) {
      return (child && (child == choice->getCond() || child == choice->getInit() ||
                        child == choice->getConditionVariableDeclStmt())) ||
             (childDecl && childDecl == choice->getConditionVariable());
    };
    for (const DynTypedNode& parent : context_.getParents(node)) {
      const auto* ifChoice = parent.get<IfStmt>();
      const auto* switchChoice = parent.get<SwitchStmt>();
      if (ifChoice || switchChoice) {
        if ((ifChoice ? inHead(ifChoice) : inHead(switchChoice)) && alwaysReached(parent, statement, depth + 1))
          return true;
        continue;
      }
      if (const auto* expr = parent.get<Expr>()) {
        if (isa<LambdaExpr, BlockExpr, StmtExpr>(expr)) continue;
        if (const auto* conditional = dyn_cast<ConditionalOperator>(expr);
            conditional && conditional->getCond() != child)
          continue;
        if (const auto* conditional = dyn_cast<BinaryConditionalOperator>(expr);
            conditional && conditional->getCommon() != child)
          continue;
        if (const auto* binary = dyn_cast<BinaryOperator>(expr);
            binary && binary->isLogicalOp() && binary->getRHS() == child)
          continue;
      } else if (const auto* variable = parent.get<VarDecl>()) {
        if (variable->isInitCapture() || isa<ParmVarDecl>(variable)) continue;
      } else if (const auto* enclosing = parent.get<Stmt>()) {
        if (!isa<DeclStmt, ReturnStmt, CoreturnStmt>(enclosing)) continue;
      } else {
        continue;
      }
      if (alwaysReached(parent, statement, depth + 1)) return true;
    }
    return false;
  }

  static std::string nameOrUnnamed(const VarDecl* variable) {
    return variable->getName().empty() ? std::string("(unnamed)") : variable->getNameAsString();
  }

  // Whether `target` refers into something that keeps tasks, a variable, parameter or member reported as
  // one (`kept`, `*kept`, `kept[i]`, `kept.back()`).
  bool intoTaskHolder(const Expr* target) {
    const Expr* expr = target;
    for (int depth = 0; expr && depth < 8; ++depth) {
      expr = expr->IgnoreParenImpCasts();
      if (const auto* reference = dyn_cast<DeclRefExpr>(expr)) {
        const auto* variable = dyn_cast<VarDecl>(reference->getDecl());
        return variable && !isTask(variable->getType()) && types_.holdsTask(variable->getType());
      }
      if (const auto* member = dyn_cast<MemberExpr>(expr)) {
        if (const auto* field = dyn_cast<FieldDecl>(member->getMemberDecl())) {
          return !isTask(field->getType()) && types_.holdsTask(field->getType());
        }
        expr = member->getBase();
      } else if (const auto* memberCall = dyn_cast<CXXMemberCallExpr>(expr)) {
        expr = memberCall->getImplicitObjectArgument();
      } else if (const auto* operatorCall = dyn_cast<CXXOperatorCallExpr>(expr)) {
        expr = operatorCall->getNumArgs() ? operatorCall->getArg(0) : nullptr;
      } else {
        return false;
      }
    }
    return false;
  }

  // Where the task that `node` holds goes. `made`: the node makes the task (a call), so a task that goes
  // nowhere is dropped; otherwise the node names a variable, which may be used in other ways as well.
  Outcome climbTask(const DynTypedNode& node, bool made, int depth) {
    if (depth > 64) return neutral();
    const auto parents = context_.getParents(node);
    if (parents.empty()) return made ? dropped("dropped", locationOf(node)) : neutral();
    std::optional<Outcome> best;
    for (const DynTypedNode& parent : parents) {
      Outcome outcome = stepTask(node, parent, made, depth);
      best = best ? better(*best, outcome) : outcome;
      if (best->fate == Fate::Consumed) break;
    }
    return *best;
  }

  Outcome stepTask(const DynTypedNode& node, const DynTypedNode& parent, bool made, int depth) {
    const Expr* child = node.get<Expr>();
    const SourceLocation at = locationOf(node);
    auto up = [&](const Stmt& next) { return climbTask(DynTypedNode::create(next), made, depth + 1); };
    auto lost = [&](std::string why) { return made ? dropped(std::move(why), at) : neutral(); };

    if (const auto* expr = parent.get<Expr>()) {
      if (isa<ParenExpr, MaterializeTemporaryExpr, CXXBindTemporaryExpr, FullExpr>(expr)) return up(*expr);
      if (const auto* cast = dyn_cast<ImplicitCastExpr>(expr)) {
        if (cast->getCastKind() == CK_ToVoid) return dropped("cast to void", at);
        return up(*expr);
      }
      if (const auto* cast = dyn_cast<ExplicitCastExpr>(expr)) {
        const QualType target = cast->getTypeAsWritten();
        if (target->isVoidType()) return dropped("cast to void", at);
        if (isTask(target)) return up(*expr);
        return dropped("cast to " + target.getAsString(), at);
      }
      if (isa<CoawaitExpr, DependentCoawaitExpr, CoyieldExpr>(expr)) return consumed();
      if (const auto* conditional = dyn_cast<AbstractConditionalOperator>(expr)) {
        if (conditional->getCond() == child) return lost("used as a condition");
        return up(*expr);
      }
      if (const auto* binary = dyn_cast<BinaryOperator>(expr)) {
        if (binary->getOpcode() == BO_Comma)
          return binary->getLHS() == child ? lost("discarded by a comma") : up(*expr);
        if (binary->isAssignmentOp()) return binary->getRHS() == child ? assignedTask(binary->getLHS(), at) : neutral();
        return lost("used in an expression");
      }
      if (const auto* member = dyn_cast<MemberExpr>(expr)) {
        const auto* method = dyn_cast<CXXMethodDecl>(member->getMemberDecl());
        if (method && (method->getOverloadedOperator() == OO_Coawait || TypeReader::returnsTask(method))) {
          // The task goes where the call's awaiter or task goes.
          for (const DynTypedNode& call : context_.getParents(*member)) {
            if (const auto* memberCall = call.get<CXXMemberCallExpr>()) return up(*memberCall);
          }
          return up(*expr);
        }
        if (made)
          return dropped(
              "dropped after its " + (method ? method->getNameAsString() : std::string("member")) + " is read", at);
        return neutral();
      }
      if (const auto* operatorCall = dyn_cast<CXXOperatorCallExpr>(expr)) {
        const OverloadedOperatorKind op = operatorCall->getOperator();
        if (op == OO_Coawait) return up(*expr);
        if (op == OO_Equal && operatorCall->getNumArgs() == 2) {
          return operatorCall->getArg(1) == child ? assignedTask(operatorCall->getArg(0), at) : neutral();
        }
        const auto* method = dyn_cast_or_null<CXXMethodDecl>(operatorCall->getDirectCallee());
        if (method && !method->isStatic() && operatorCall->getNumArgs() > 0 && operatorCall->getArg(0) == child) {
          return lost("dropped after its operator is used");
        }
        return passedTask(operatorCall, child, at);
      }
      if (const auto* call = dyn_cast<CallExpr>(expr)) {
        // A coroutine's promise may transform what it awaits: the task goes on to the co_await.
        if (isForwarding(call->getDirectCallee()) || isAwaitTransform(call->getDirectCallee())) return up(*expr);
        return passedTask(call, child, at);
      }
      if (const auto* construct = dyn_cast<CXXConstructExpr>(expr)) {
        if (types_.holdsTask(construct->getType())) return up(*expr);  // a task, or something that keeps one
        for (unsigned i = 0; i < construct->getNumArgs(); ++i) {
          if (construct->getArg(i) == child) return passedTo(construct->getConstructor(), i, at, false);
        }
        return dropped("given to a " + construct->getType().getAsString(), at);
      }
      if (const auto* list = dyn_cast<InitListExpr>(expr)) {
        if (types_.holdsTask(list->getType())) return up(*expr);
        const CXXRecordDecl* record = list->getType()->getAsCXXRecordDecl();
        if (record && places_.areaOf(record) != Area::Outside) return consumed();  // its member is checked
        return dropped("put in a " + list->getType().getAsString(), at);
      }
      if (isa<LambdaExpr>(expr)) return consumed();  // an init capture, checked as a variable
      return lost("dropped");
    }
    if (parent.get<ReturnStmt>() || parent.get<CoreturnStmt>()) return consumed();
    if (parent.get<VarDecl>() || parent.get<FieldDecl>() || parent.get<CXXCtorInitializer>()) return consumed();
    return lost("dropped where it is made");
  }

  Outcome assignedTask(const Expr* target, SourceLocation at) {
    if (intoTaskHolder(target)) return consumed();  // checked, or reported, there
    const Expr* stripped = target->IgnoreParenImpCasts();
    if (const auto* reference = dyn_cast<DeclRefExpr>(stripped)) {
      if (const auto* variable = dyn_cast<VarDecl>(reference->getDecl()); variable && isTask(variable->getType())) {
        return consumed();  // the variable is checked
      }
      return dropped("assigned to " + nameOf(reference->getDecl()), at);
    }
    if (const auto* member = dyn_cast<MemberExpr>(stripped)) {
      if (const auto* field = dyn_cast<FieldDecl>(member->getMemberDecl());
          field && types_.holdsTask(field->getType())) {
        return consumed();  // the member is reported
      }
      return dropped("assigned to " + nameOf(member->getMemberDecl()), at);
    }
    return dropped("assigned to something that does not await it", at);
  }

  Outcome passedTask(const CallExpr* call, const Expr* child, SourceLocation at) {
    const FunctionDecl* callee = call->getDirectCallee();
    // Put in something that keeps tasks (push_back, emplace, insert): checked, or reported, there.
    if (const auto* memberCall = dyn_cast<CXXMemberCallExpr>(call);
        memberCall && intoTaskHolder(memberCall->getImplicitObjectArgument())) {
      return consumed();
    }
    for (unsigned i = 0; i < call->getNumArgs(); ++i) {
      if (call->getArg(i) != child) continue;
      unsigned index = i;
      if (isa<CXXOperatorCallExpr>(call) && isa_and_nonnull<CXXMethodDecl>(callee) &&
          !cast<CXXMethodDecl>(callee)->isStatic()) {
        --index;  // the first operand is the object
      }
      return passedTo(callee, index, at, false);
    }
    return dropped("dropped", at);
  }

  // A task or a task-making callable given as argument `index` to `callee`.
  Outcome passedTo(const FunctionDecl* callee, unsigned index, SourceLocation at, bool callable) {
    const char* what = callable ? ", which drops the task its call makes" : ", which does not await it";
    if (!callee) return callable ? neutral() : dropped("handed to a call through a pointer", at);
    const FunctionDecl* pattern = callee->getTemplateInstantiationPattern();
    const Area area = places_.areaOf(pattern ? pattern : callee);
    if (area == Area::Library) return consumed();
    // std::make_unique<T>(…) and its kin hand their arguments to T's constructor.
    if (isStdFunction(callee, {"make_unique", "make_shared", "allocate_shared", "construct_at"})) {
      const TemplateArgumentList* arguments = callee->getTemplateSpecializationArgs();
      if (arguments && arguments->size() > 0 && arguments->get(0).getKind() == TemplateArgument::Type) {
        const CXXRecordDecl* made = arguments->get(0).getAsType()->getAsCXXRecordDecl();
        if (made && places_.areaOf(made) != Area::Outside) return consumed();  // its constructor is checked
      }
    }
    if (callable && isTask(callee->getReturnType())) return consumed();  // the task it returns is checked
    if (area == Area::Checked && index < callee->getNumParams()) {
      const QualType parameter = callee->getParamDecl(index)->getType();
      if (callable ? types_.holdsTaskCallable(parameter) : isTask(parameter)) return consumed();  // checked there
    }
    return dropped("handed to " + nameOf(callee) + what, at);
  }

  // --- shared tasks ---------------------------------------------------------------------------------------

  // Whether the task a SharedTask is made from is handed to an owner in the same statement: a library call
  // whose first parameter is the owner (startOwned).
  bool handedToAnOwner(const Expr* work) {
    for (int depth = 0; work && depth < 8; ++depth) {
      work = work->IgnoreImplicit()->IgnoreParens();
      if (const auto* moved = dyn_cast<CXXConstructExpr>(work);
          moved && moved->getNumArgs() == 1 && moved->getConstructor()->isCopyOrMoveConstructor()) {
        work = moved->getArg(0);
        continue;
      }
      const auto* call = dyn_cast<CallExpr>(work);
      if (!call) return false;
      const FunctionDecl* callee = call->getDirectCallee();
      if (isForwarding(callee) && call->getNumArgs() == 1) {
        work = call->getArg(0);
        continue;
      }
      return takesAnOwner(callee);
    }
    return false;
  }

  bool takesAnOwner(const FunctionDecl* callee) {
    if (!callee || callee->getNumParams() == 0) return false;
    const FunctionDecl* pattern = callee->getTemplateInstantiationPattern();
    if (places_.areaOf(pattern ? pattern : callee) != Area::Library) return false;
    const CXXRecordDecl* owner = recordOf(callee->getParamDecl(0)->getType());
    return owner && owner->getIdentifier() && owner->getName() == "AsyncOwner";
  }

  // A SharedTask made from a task no owner was given: its work starts under the chain of whatever runs the
  // function that makes it. That is an owner's chain in a coroutine, or in a plain function that only such
  // places call (see findPlainFunctionsRunByOwners); anywhere else nothing drops the work when what it touches
  // goes.
  void checkSharedMaking(const Expr* making) {
    if (runsUnderAnOwner(enclosingFunction(DynTypedNode::create(*making)))) return;
    report(making->getBeginLoc(), "unowned-shared-task",
           "this SharedTask starts its work outside any owner (in a plain function something other than a "
           "coroutine may call): when what the work touches goes while it waits, nothing drops it; start it on "
           "behalf of its owner (startOwned(owner, …)), or make it inside the coroutine that awaits it");
  }

  // The function `node` lies in (a lambda's call operator for a lambda's body), or null outside any.
  const FunctionDecl* enclosingFunction(DynTypedNode node) {
    for (int depth = 0; depth < 512; ++depth) {
      const auto parents = context_.getParents(node);
      if (parents.empty()) return nullptr;
      const DynTypedNode& parent = parents[0];
      if (const auto* lambda = parent.get<LambdaExpr>()) return lambda->getCallOperator();
      if (const auto* decl = parent.get<Decl>()) {
        if (const auto* function = dyn_cast<FunctionDecl>(decl)) return function;
        if (isa<TranslationUnitDecl, RecordDecl, NamespaceDecl>(decl)) return nullptr;
      }
      node = parent;
    }
    return nullptr;
  }

  static bool isCoroutine(const FunctionDecl* function) {
    return function && isa_and_nonnull<CoroutineBodyStmt>(function->getBody());
  }

  bool runsUnderAnOwner(const FunctionDecl* function, int depth = 0) {
    if (!function) return false;
    if (isCoroutine(function) || runByOwners_.count(function->getCanonicalDecl())) return true;
    // A lambda that runs before the expression it is written in is done (called where it is written, or by a
    // standard algorithm that calls it before it returns) runs under the chain of the function around it.
    const auto* method = dyn_cast<CXXMethodDecl>(function);
    if (!method || !method->getParent()->isLambda() || depth > 16) return false;
    const auto found = lambdas_.find(method->getParent());
    if (found == lambdas_.end() || !runsAtOnce(found->second)) return false;
    return runsUnderAnOwner(enclosingFunction(DynTypedNode::create(*found->second)), depth + 1);
  }

  // Whether a lambda runs before the expression it is written in is done: it is called there, or handed
  // (as it is written) to a standard algorithm that calls it only before it returns.
  bool runsAtOnce(const LambdaExpr* lambda) {
    if (calledWhereWritten(lambda)) return true;
    DynTypedNode node = DynTypedNode::create(*lambda);
    for (int depth = 0; depth < 8; ++depth) {
      const auto parents = context_.getParents(node);
      if (parents.empty()) return false;
      const Expr* child = node.get<Expr>();
      if (const auto* call = parents[0].get<CallExpr>()) {
        return call->getCallee() != child &&
               isStdFunction(call->getDirectCallee(),
                             {"transform", "for_each", "for_each_n", "generate", "generate_n", "invoke"});
      }
      const auto* wrapper = parents[0].get<Expr>();
      const auto* copy = dyn_cast_or_null<CXXConstructExpr>(wrapper);
      if (!wrapper || !(isa<ImplicitCastExpr, ParenExpr, MaterializeTemporaryExpr, CXXBindTemporaryExpr>(wrapper) ||
                        (copy && copy->getNumArgs() == 1 && copy->getConstructor()->isCopyOrMoveConstructor())))
        return false;
      node = parents[0];
    }
    return false;
  }

  // Plain functions that run only where an owner's chain runs: functions of this unit alone (internal
  // linkage, or private members neither virtual nor called by name as a slot or invokable), never named but
  // to be called, and called only in coroutines or in other such functions. A private member is taken to be
  // called from the unit that defines it only.
  void findPlainFunctionsRunByOwners() {
    for (const auto& [function, uses] : functionUses_) {
      const FunctionDecl* definition = function->getDefinition();
      if (!definition || isCoroutine(definition) || uses.empty()) continue;
      const auto* method = dyn_cast<CXXMethodDecl>(function);
      const bool local = method ? method->getAccess() == AS_private && !method->isVirtual() &&
                                      !method->getParent()->isLambda() && !calledByName(method)
                                : !function->isExternallyVisible();
      if (local) runByOwners_.insert(function);
    }
    for (bool changed = true; changed;) {
      changed = false;
      for (auto it = runByOwners_.begin(); it != runByOwners_.end();) {
        bool kept = true;
        for (const Expr* use : functionUses_[*it]) {
          const FunctionDecl* caller = enclosingFunction(DynTypedNode::create(*use));
          if (!isCalled(use) || !runsUnderAnOwner(caller) || (caller && caller->getCanonicalDecl() == *it)) {
            kept = false;
            break;
          }
        }
        if (kept) {
          ++it;
        } else {
          it = runByOwners_.erase(it);
          changed = true;
        }
      }
    }
  }

  // A slot or invokable: Qt calls it by name, out of sight of the unit.
  static bool calledByName(const CXXMethodDecl* method) {
    if (annotated(method, "qt_slot") || annotated(method, "qt_invokable") || annotated(method, "qt_scriptable"))
      return true;
    bool slots = false;
    for (const Decl* member : method->getParent()->decls()) {
      if (const auto* access = dyn_cast<AccessSpecDecl>(member)) slots = annotated(access, "qt_slot");
      if (member == method || member->getAsFunction() == method) return slots;
    }
    return false;
  }

  // Whether a reference to a function is the callee of a call (not its address taken or handed on).
  bool isCalled(const Expr* reference) {
    DynTypedNode node = DynTypedNode::create(*reference);
    const Expr* callee = reference;
    for (int depth = 0; depth < 8; ++depth) {
      const auto parents = context_.getParents(node);
      if (parents.empty()) return false;
      if (const auto* call = parents[0].get<CallExpr>()) return call->getCallee() == callee;
      const auto* wrapper = parents[0].get<Expr>();
      if (!wrapper || !isa<ImplicitCastExpr, ParenExpr>(wrapper)) return false;
      callee = wrapper;
      node = parents[0];
    }
    return false;
  }

  // Where a SharedTask that `node` makes goes. A variable or member it goes into is checked afterwards, with
  // every use the unit makes of it (see keeperCounts).
  Outcome climbShared(const DynTypedNode& node, SourceLocation at, int depth) {
    if (depth > 64) return neutral();
    const auto parents = context_.getParents(node);
    if (parents.empty()) return dropped("dropped where it is made", at);
    std::optional<Outcome> best;
    for (const DynTypedNode& parent : parents) {
      Outcome outcome = stepShared(node, parent, at, depth);
      best = best ? better(*best, outcome) : outcome;
      if (best->fate == Fate::Consumed) break;
    }
    return *best;
  }

  Outcome stepShared(const DynTypedNode& node, const DynTypedNode& parent, SourceLocation at, int depth) {
    const Expr* child = node.get<Expr>();
    auto up = [&](const Stmt& next) { return climbShared(DynTypedNode::create(next), at, depth + 1); };
    if (const auto* expr = parent.get<Expr>()) {
      if (isa<ParenExpr, MaterializeTemporaryExpr, CXXBindTemporaryExpr, FullExpr, CXXNewExpr>(expr)) return up(*expr);
      if (const auto* cast = dyn_cast<CastExpr>(expr)) {
        if (cast->getCastKind() == CK_ToVoid || expr->getType()->isVoidType()) return dropped("cast to void", at);
        if (isa<ImplicitCastExpr>(expr) || types_.holdsSharedTask(expr->getType())) return up(*expr);
        return dropped("cast to " + expr->getType().getAsString(), at);
      }
      if (isa<CoawaitExpr, DependentCoawaitExpr, CoyieldExpr>(expr)) return consumed();
      if (const auto* member = dyn_cast<MemberExpr>(expr)) {
        const auto* method = dyn_cast<CXXMethodDecl>(member->getMemberDecl());
        if (method && method->getOverloadedOperator() == OO_Coawait) {
          for (const DynTypedNode& call : context_.getParents(*member)) {
            if (const auto* memberCall = call.get<CXXMemberCallExpr>()) return up(*memberCall);
          }
        }
        return dropped("dropped after its " + (method ? method->getNameAsString() : std::string("member")) + " is read",
                       at);
      }
      if (const auto* operatorCall = dyn_cast<CXXOperatorCallExpr>(expr)) {
        if (operatorCall->getOperator() == OO_Coawait) return up(*expr);
        if (operatorCall->getOperator() == OO_Equal && operatorCall->getNumArgs() == 2) {
          return operatorCall->getArg(1) == child ? keptBy(sharedKeeper(operatorCall->getArg(0)), at) : neutral();
        }
        return sharedPassed(operatorCall, child, at);
      }
      if (const auto* binary = dyn_cast<BinaryOperator>(expr)) {
        if (binary->getOpcode() == BO_Comma)
          return binary->getLHS() == child ? dropped("discarded by a comma", at) : up(*expr);
        if (binary->isAssignmentOp() && binary->getRHS() == child) return keptBy(sharedKeeper(binary->getLHS()), at);
        return dropped("used in an expression", at);
      }
      if (const auto* conditional = dyn_cast<AbstractConditionalOperator>(expr)) {
        return conditional->getCond() == child ? dropped("used as a condition", at) : up(*expr);
      }
      if (const auto* call = dyn_cast<CallExpr>(expr)) {
        if (isForwarding(call->getDirectCallee())) return up(*expr);
        return sharedPassed(call, child, at);
      }
      if (const auto* construct = dyn_cast<CXXConstructExpr>(expr)) {
        if (types_.holdsSharedTask(construct->getType())) return up(*expr);
        for (unsigned i = 0; i < construct->getNumArgs(); ++i) {
          if (construct->getArg(i) == child) return sharedPassedTo(construct->getConstructor(), i, at);
        }
        return dropped("given to a " + construct->getType().getAsString(), at);
      }
      if (const auto* list = dyn_cast<InitListExpr>(expr)) {
        if (types_.holdsSharedTask(list->getType())) return up(*expr);
        return dropped("put in a " + list->getType().getAsString(), at);
      }
      return dropped("dropped", at);
    }
    if (parent.get<ReturnStmt>() || parent.get<CoreturnStmt>()) return consumed();
    if (const auto* variable = parent.get<VarDecl>()) return keptBy(variable, at);
    if (const auto* field = parent.get<FieldDecl>()) return keptBy(field, at);
    if (const auto* initializer = parent.get<CXXCtorInitializer>()) {
      return initializer->getMember() ? keptBy(initializer->getMember(), at) : dropped("given to a base class", at);
    }
    return dropped("dropped where it is made", at);
  }

  // A made SharedTask kept by a variable or member: checked once the unit is read.
  Outcome keptBy(const Decl* keeper, SourceLocation at) {
    if (const auto* variable = dyn_cast_or_null<VarDecl>(keeper)) {
      if (variable->hasGlobalStorage()) {
        report(at, "task-storage",
               "'" + variable->getNameAsString() + "' keeps a shared task in a static, where nothing owns it");
        return consumed();
      }
      sharedVariables_.emplace_back(variable, at);
      return consumed();
    }
    if (const auto* field = dyn_cast_or_null<FieldDecl>(keeper)) {
      sharedFieldStores_.emplace_back(field, at);
      return consumed();
    }
    return dropped("assigned to something that does not await it", at);
  }

  // The variable or member that `target` refers into (`kept`, `*kept`, `kept[i]`, `holder->kept`,
  // `kept.back()`), when it keeps shared tasks.
  const Decl* sharedKeeper(const Expr* target) {
    const Expr* expr = target;
    for (int depth = 0; expr && depth < 8; ++depth) {
      expr = expr->IgnoreParenImpCasts();
      if (const auto* reference = dyn_cast<DeclRefExpr>(expr)) {
        const auto* variable = dyn_cast<VarDecl>(reference->getDecl());
        return variable && types_.holdsSharedTask(variable->getType()) ? variable : nullptr;
      }
      if (const auto* member = dyn_cast<MemberExpr>(expr)) {
        if (const auto* field = dyn_cast<FieldDecl>(member->getMemberDecl())) {
          return types_.holdsSharedTask(field->getType()) ? field : nullptr;
        }
        expr = member->getBase();
      } else if (const auto* memberCall = dyn_cast<CXXMemberCallExpr>(expr)) {
        expr = memberCall->getImplicitObjectArgument();
      } else if (const auto* operatorCall = dyn_cast<CXXOperatorCallExpr>(expr)) {
        expr = operatorCall->getNumArgs() ? operatorCall->getArg(0) : nullptr;
      } else {
        return nullptr;
      }
    }
    return nullptr;
  }

  Outcome sharedPassed(const CallExpr* call, const Expr* child, SourceLocation at) {
    // Put in something that keeps shared tasks (push_back, emplace, insert): that keeper is checked.
    if (const auto* memberCall = dyn_cast<CXXMemberCallExpr>(call)) {
      if (const Decl* keeper = sharedKeeper(memberCall->getImplicitObjectArgument())) return keptBy(keeper, at);
    }
    const FunctionDecl* callee = call->getDirectCallee();
    for (unsigned i = 0; i < call->getNumArgs(); ++i) {
      if (call->getArg(i) != child) continue;
      unsigned index = i;
      if (isa<CXXOperatorCallExpr>(call) && isa_and_nonnull<CXXMethodDecl>(callee) &&
          !cast<CXXMethodDecl>(callee)->isStatic()) {
        if (index == 0) return dropped("dropped after its operator is used", at);
        --index;  // the first operand is the object
      }
      return sharedPassedTo(callee, index, at);
    }
    return dropped("dropped", at);
  }

  // A shared task given as argument `index` to `callee`: the async library takes it; a function of the program
  // whose parameter keeps shared tasks is checked there.
  Outcome sharedPassedTo(const FunctionDecl* callee, unsigned index, SourceLocation at) {
    if (!callee) return dropped("handed to a call through a pointer", at);
    const FunctionDecl* pattern = callee->getTemplateInstantiationPattern();
    const Area area = places_.areaOf(pattern ? pattern : callee);
    if (area == Area::Library) return consumed();
    if (area == Area::Checked && index < callee->getNumParams() &&
        types_.holdsSharedTask(callee->getParamDecl(index)->getType())) {
      return consumed();
    }
    return dropped("handed to " + nameOf(callee) + ", which does not await it", at);
  }

  // Whether a variable or member that keeps shared tasks has a use that awaits one, returns or hands it on, or
  // puts it in another keeper that does. A use inside a lambda counts for a member only: a lambda that
  // captured a variable may never be called.
  bool keeperCounts(const Decl* keeper, std::set<const Decl*>& seen, int depth) {
    if (!keeper || depth > 32 || !seen.insert(keeper).second) return false;
    if (const auto* variable = dyn_cast<VarDecl>(keeper)) {
      if (variable->hasGlobalStorage()) return false;
      auto found = sharedUses_.find(variable->getCanonicalDecl());
      if (found == sharedUses_.end()) return false;
      for (const DeclRefExpr* use : found->second) {
        if (use->refersToEnclosingVariableOrCapture()) continue;
        if (sharedUseCounts(DynTypedNode::create(*use), seen, depth + 1)) return true;
      }
      return false;
    }
    if (const auto* field = dyn_cast<FieldDecl>(keeper)) {
      auto found = sharedFieldUses_.find(field->getCanonicalDecl());
      if (found == sharedFieldUses_.end()) return false;
      for (const MemberExpr* use : found->second) {
        if (sharedUseCounts(DynTypedNode::create(*use), seen, depth + 1)) return true;
      }
    }
    return false;
  }

  // The variable a use of a shared task goes into: the loop variable for a range-for's range.
  bool variableCounts(const VarDecl* variable, std::set<const Decl*>& seen, int depth) {
    for (const DynTypedNode& statement : context_.getParents(*variable)) {
      const auto* declaration = statement.get<DeclStmt>();
      if (!declaration) continue;
      for (const DynTypedNode& loop : context_.getParents(*declaration)) {
        if (const auto* range = loop.get<CXXForRangeStmt>(); range && range->getRangeStmt() == declaration) {
          return keeperCounts(range->getLoopVariable(), seen, depth);
        }
      }
    }
    return keeperCounts(variable, seen, depth);
  }

  bool sharedUseCounts(const DynTypedNode& node, std::set<const Decl*>& seen, int depth) {
    if (depth > 64) return false;
    for (const DynTypedNode& parent : context_.getParents(node)) {
      if (sharedStepCounts(node, parent, seen, depth)) return true;
    }
    return false;
  }

  bool sharedStepCounts(const DynTypedNode& node, const DynTypedNode& parent, std::set<const Decl*>& seen, int depth) {
    const Expr* child = node.get<Expr>();
    auto up = [&](const Stmt& next) { return sharedUseCounts(DynTypedNode::create(next), seen, depth + 1); };
    if (const auto* expr = parent.get<Expr>()) {
      if (isa<ParenExpr, MaterializeTemporaryExpr, CXXBindTemporaryExpr, FullExpr, ImplicitCastExpr>(expr)) {
        return up(*expr);
      }
      if (isa<CoawaitExpr, DependentCoawaitExpr, CoyieldExpr>(expr)) return true;
      if (const auto* unary = dyn_cast<UnaryOperator>(expr)) return unary->getOpcode() == UO_Deref && up(*expr);
      if (const auto* cast = dyn_cast<ExplicitCastExpr>(expr)) return types_.holdsSharedTask(cast->getType()) && up(*expr);
      if (const auto* member = dyn_cast<MemberExpr>(expr)) {
        // `kept.front()`, `kept.value()`: an element reached; `operator co_await`: awaited.
        const auto* method = dyn_cast<CXXMethodDecl>(member->getMemberDecl());
        if (method && (method->getOverloadedOperator() == OO_Coawait || types_.holdsSharedTask(method->getReturnType()))) {
          for (const DynTypedNode& call : context_.getParents(*member)) {
            if (const auto* memberCall = call.get<CXXMemberCallExpr>()) return up(*memberCall);
          }
        }
        return false;
      }
      if (const auto* operatorCall = dyn_cast<CXXOperatorCallExpr>(expr)) {
        const OverloadedOperatorKind op = operatorCall->getOperator();
        if (op == OO_Coawait) return up(*expr);
        if (op == OO_Equal && operatorCall->getNumArgs() == 2) {
          return operatorCall->getArg(1) == child && keeperCounts(sharedKeeper(operatorCall->getArg(0)), seen, depth);
        }
        if (operatorCall->getNumArgs() > 0 && operatorCall->getArg(0) == child) {
          // `*kept`, `kept[i]`, `kept->…`: an element reached.
          return (op == OO_Star || op == OO_Subscript || op == OO_Arrow) &&
                 types_.holdsSharedTask(operatorCall->getType()) && up(*expr);
        }
        return sharedArgumentCounts(operatorCall, child, seen, depth);
      }
      if (const auto* binary = dyn_cast<BinaryOperator>(expr)) {
        return binary->isAssignmentOp() && binary->getRHS() == child &&
               keeperCounts(sharedKeeper(binary->getLHS()), seen, depth);
      }
      if (const auto* conditional = dyn_cast<AbstractConditionalOperator>(expr)) {
        return conditional->getCond() != child && up(*expr);
      }
      if (const auto* call = dyn_cast<CallExpr>(expr)) {
        if (isForwarding(call->getDirectCallee())) return up(*expr);
        return sharedArgumentCounts(call, child, seen, depth);
      }
      if (const auto* construct = dyn_cast<CXXConstructExpr>(expr)) {
        if (types_.holdsSharedTask(construct->getType())) return up(*expr);
        for (unsigned i = 0; i < construct->getNumArgs(); ++i) {
          if (construct->getArg(i) == child) {
            return sharedPassedTo(construct->getConstructor(), i, {}).fate == Fate::Consumed;
          }
        }
        return false;
      }
      if (const auto* list = dyn_cast<InitListExpr>(expr)) return types_.holdsSharedTask(list->getType()) && up(*expr);
      return false;
    }
    if (parent.get<ReturnStmt>() || parent.get<CoreturnStmt>()) return true;
    if (const auto* variable = parent.get<VarDecl>()) return variableCounts(variable, seen, depth);
    if (const auto* field = parent.get<FieldDecl>()) return keeperCounts(field, seen, depth);
    if (const auto* initializer = parent.get<CXXCtorInitializer>()) return keeperCounts(initializer->getMember(), seen, depth);
    if (const auto* range = parent.get<CXXForRangeStmt>()) {
      return range->getRangeInit() == child && keeperCounts(range->getLoopVariable(), seen, depth);
    }
    return false;
  }

  bool sharedArgumentCounts(const CallExpr* call, const Expr* child, std::set<const Decl*>& seen, int depth) {
    if (const auto* memberCall = dyn_cast<CXXMemberCallExpr>(call)) {
      if (const Decl* keeper = sharedKeeper(memberCall->getImplicitObjectArgument());
          keeper && memberCall->getImplicitObjectArgument() != child) {
        return keeperCounts(keeper, seen, depth);
      }
    }
    const FunctionDecl* callee = call->getDirectCallee();
    for (unsigned i = 0; i < call->getNumArgs(); ++i) {
      if (call->getArg(i) != child) continue;
      unsigned index = i;
      if (isa<CXXOperatorCallExpr>(call) && isa_and_nonnull<CXXMethodDecl>(callee) &&
          !cast<CXXMethodDecl>(callee)->isStatic()) {
        if (index == 0) return false;
        --index;
      }
      return sharedPassedTo(callee, index, {}).fate == Fate::Consumed;
    }
    return false;
  }

  void checkSharedVariable(const VarDecl* variable, SourceLocation where) {
    if (!checkedKeepers_.insert(variable).second) return;
    std::set<const Decl*> seen;
    if (variableCounts(variable, seen, 0)) return;
    const std::string name = "'" + nameOrUnnamed(variable) + "'";
    report(variable->getLocation(), "unawaited-task",
           (isa<ParmVarDecl>(variable) ? "shared task parameter " + name : "shared task " + name) +
               " is never awaited, returned or handed on (a lambda that captured it may never be called), so nothing "
               "hears how its work ends: await it, or keep it where something awaits it");
  }

  void checkSharedField(const FieldDecl* field, SourceLocation where) {
    auto verdict = fieldVerdicts_.find(field);
    if (verdict == fieldVerdicts_.end()) {
      std::set<const Decl*> seen;
      verdict = fieldVerdicts_.emplace(field, keeperCounts(field, seen, 0)).first;
    }
    if (verdict->second) return;
    report(where, "unawaited-task",
           "the SharedTask made here is kept in member '" + field->getNameAsString() +
               "', which nothing in this unit awaits, returns or hands on, so nothing hears how its work ends");
  }

  // --- callables ------------------------------------------------------------------------------------------

  void checkCallable(const Expr* source, const std::string& what) {
    const Outcome outcome = climbCallable(DynTypedNode::create(*source), 0);
    if (outcome.fate == Fate::Dropped) {
      report(outcome.where.isValid() ? outcome.where : source->getBeginLoc(), "task-callable",
             what + " is " + outcome.why +
                 ": a task made by a signal, a timer or a queued call runs on unowned; call spawn from a "
                 "plain function or lambda instead");
    }
  }

  Outcome climbCallable(const DynTypedNode& node, int depth) {
    if (depth > 64) return neutral();
    std::optional<Outcome> best;
    for (const DynTypedNode& parent : context_.getParents(node)) {
      Outcome outcome = stepCallable(node, parent, depth);
      best = best ? better(*best, outcome) : outcome;
      if (best->fate == Fate::Consumed) break;
    }
    return best ? *best : neutral();
  }

  Outcome stepCallable(const DynTypedNode& node, const DynTypedNode& parent, int depth) {
    const Expr* child = node.get<Expr>();
    const SourceLocation at = locationOf(node);
    auto up = [&](const Stmt& next) { return climbCallable(DynTypedNode::create(next), depth + 1); };

    if (const auto* expr = parent.get<Expr>()) {
      if (isa<ParenExpr, MaterializeTemporaryExpr, CXXBindTemporaryExpr, FullExpr, ImplicitCastExpr>(expr)) {
        return up(*expr);
      }
      if (const auto* unary = dyn_cast<UnaryOperator>(expr)) {
        if (unary->getOpcode() == UO_AddrOf || unary->getOpcode() == UO_Deref) return up(*expr);
        return neutral();
      }
      if (const auto* cast = dyn_cast<ExplicitCastExpr>(expr)) {
        return types_.holdsTaskCallable(cast->getType()) ? up(*expr) : neutral();
      }
      if (const auto* construct = dyn_cast<CXXConstructExpr>(expr)) {
        if (types_.holdsTaskCallable(construct->getType())) return up(*expr);
        for (unsigned i = 0; i < construct->getNumArgs(); ++i) {
          if (construct->getArg(i) != child) continue;
          if (places_.areaOf(construct->getConstructor()) == Area::Outside) {
            return dropped(
                "turned into a " + construct->getType().getAsString() + ", which drops the task its call makes", at);
          }
          return passedTo(construct->getConstructor(), i, at, true);
        }
        return neutral();
      }
      if (const auto* operatorCall = dyn_cast<CXXOperatorCallExpr>(expr)) {
        const OverloadedOperatorKind op = operatorCall->getOperator();
        if (op == OO_Call && operatorCall->getArg(0) == child) return consumed();  // called: its task is checked
        if (op == OO_Equal && operatorCall->getNumArgs() == 2) {
          return operatorCall->getArg(1) == child ? assignedCallable(operatorCall->getArg(0), at) : neutral();
        }
        const auto* method = dyn_cast_or_null<CXXMethodDecl>(operatorCall->getDirectCallee());
        if (method && !method->isStatic() && operatorCall->getArg(0) == child) return neutral();
        if (op == OO_EqualEqual || op == OO_ExclaimEqual || op == OO_Exclaim) return neutral();
        return passedCallable(operatorCall, child, at);
      }
      if (const auto* call = dyn_cast<CallExpr>(expr)) {
        if (call->getCallee() == child) return consumed();  // called: its task is checked
        if (isCallableWrapper(call->getDirectCallee())) return up(*expr);
        return passedCallable(call, child, at);
      }
      if (const auto* binary = dyn_cast<BinaryOperator>(expr)) {
        if (binary->isPtrMemOp() && binary->getRHS() == child) return up(*expr);
        if (binary->isAssignmentOp() && binary->getRHS() == child) return assignedCallable(binary->getLHS(), at);
        return neutral();
      }
      if (const auto* conditional = dyn_cast<AbstractConditionalOperator>(expr)) {
        return conditional->getCond() == child ? neutral() : up(*expr);
      }
      if (isa<LambdaExpr>(expr)) return consumed();  // captured: named again inside, checked there
      return neutral();
    }
    if (parent.get<ReturnStmt>() || parent.get<CoreturnStmt>()) return consumed();
    if (parent.get<VarDecl>() || parent.get<FieldDecl>() || parent.get<CXXCtorInitializer>()) return consumed();
    return neutral();
  }

  Outcome assignedCallable(const Expr* target, SourceLocation at) {
    const Expr* stripped = target->IgnoreParenImpCasts();
    if (const auto* reference = dyn_cast<DeclRefExpr>(stripped)) {
      if (types_.holdsTaskCallable(reference->getDecl()->getType())) return consumed();
      return dropped("assigned to " + nameOf(reference->getDecl()), at);
    }
    if (const auto* member = dyn_cast<MemberExpr>(stripped)) {
      if (types_.holdsTaskCallable(member->getMemberDecl()->getType())) return consumed();
      return dropped("assigned to " + nameOf(member->getMemberDecl()), at);
    }
    return neutral();
  }

  Outcome passedCallable(const CallExpr* call, const Expr* child, SourceLocation at) {
    const FunctionDecl* callee = call->getDirectCallee();
    for (unsigned i = 0; i < call->getNumArgs(); ++i) {
      if (call->getArg(i) != child) continue;
      unsigned index = i;
      if (isa<CXXOperatorCallExpr>(call) && isa_and_nonnull<CXXMethodDecl>(callee) &&
          !cast<CXXMethodDecl>(callee)->isStatic()) {
        --index;
      }
      return passedTo(callee, index, at, true);
    }
    return neutral();
  }

  // --- coroutine types of the program's own ---------------------------------------------------------------

  // A coroutine type whose promise waits to be awaited runs only when something resumes its coroutine. Outside
  // the async library nothing of the program awaits it (it has no awaiter of its own), so a type of the
  // program's own that its own code can start (a start(), its destructor, a handle given to Qt) starts with no
  // owner, like a task. Its code is that of the type, of its promise, of their base classes and of the classes
  // nested in them, lambdas included (an awaiter among them too, which the program may not have). It can
  // start the coroutine when it resumes a handle (resume() or a call), takes a handle's address, lets a handle
  // out (returns one, gives one to any function but the handle's own, std::move, std::forward, std::exchange,
  // std::swap and the type's own, keeps one in a static or in a member that is not private), has a friend,
  // or has a member function whose body this unit does not see.
  bool codeStartsIt(const CXXRecordDecl* type, const CXXRecordDecl* promise) {
    if (!type || places_.areaOf(type) != Area::Checked) return false;
    std::vector<const CXXRecordDecl*> records;
    collectCode(type, records, 0);
    collectCode(promise, records, 0);
    for (const CXXRecordDecl* record : records) {
      if (recordStartsIt(record, records)) return true;
    }
    return false;
  }

  // A record of the program's own, in the form that holds its code (a class template's own for an instance of
  // it), with its base classes and the classes nested in it.
  void collectCode(const CXXRecordDecl* record, std::vector<const CXXRecordDecl*>& records, int depth) {
    if (!record || depth > 16) return;
    if (const CXXRecordDecl* pattern = record->getTemplateInstantiationPattern()) record = pattern;
    record = definitionOf(record);
    if (!record || places_.areaOf(record) != Area::Checked) return;
    if (std::find(records.begin(), records.end(), record) != records.end()) return;
    records.push_back(record);
    for (const CXXBaseSpecifier& base : record->bases()) collectCode(recordOf(base.getType()), records, depth + 1);
    for (const Decl* member : record->decls()) {
      if (const auto* nested = dyn_cast<CXXRecordDecl>(member); nested && !nested->isInjectedClassName()) {
        collectCode(nested, records, depth + 1);
      }
    }
  }

  bool recordStartsIt(const CXXRecordDecl* record, const std::vector<const CXXRecordDecl*>& records) {
    for (const Decl* member : record->decls()) {
      if (isa<FriendDecl>(member)) return true;
      if (const auto* field = dyn_cast<FieldDecl>(member)) {
        if (!holdsHandle(field->getType())) continue;
        if (field->getAccess() != AS_private) return true;
        if (handleEscapes(field->getInClassInitializer(), records)) return true;
        continue;
      }
      if (const auto* variable = dyn_cast<VarDecl>(member)) {
        if (holdsHandle(variable->getType())) return true;
        continue;
      }
      const FunctionDecl* function = member->getAsFunction();
      if (!function || function->isImplicit()) continue;
      if (holdsHandle(function->getReturnType())) return true;
      const FunctionDecl* definition = nullptr;
      if (!function->isDefined(definition)) return true;  // out of sight: it may do anything
      if (definition->isDefaulted() || definition->isDeleted()) continue;
      if (const auto* constructor = dyn_cast<CXXConstructorDecl>(definition)) {
        for (const CXXCtorInitializer* initializer : constructor->inits()) {
          if (initializer->isWritten() && handleEscapes(initializer->getInit(), records)) return true;
        }
      }
      if (!definition->getBody()) return true;
      if (handleEscapes(definition->getBody(), records)) return true;
    }
    return false;
  }

  // Whether code resumes a coroutine handle or lets one out (see codeStartsIt).
  bool handleEscapes(const Stmt* code, const std::vector<const CXXRecordDecl*>& records) {
    if (!code) return false;
    HandleUses finder(records);
    finder.TraverseStmt(const_cast<Stmt*>(code));
    return finder.found;
  }

  // --- named functions ------------------------------------------------------------------------------------

  void checkNamedFunction(const Expr* reference, const FunctionDecl* function) {
    const std::string name = function->getQualifiedNameAsString();
    for (const Restricted& restricted : restrictedFunctions()) {
      if (name != restricted.name) continue;
      bool allowed = false;
      for (const std::string& folder : restricted.alsoAllowedIn) {
        if (places_.inFolder(reference->getBeginLoc(), folder)) allowed = true;
      }
      if (!allowed) {
        report(reference->getBeginLoc(), "restricted-call",
               name + " belongs to the async library (src/platform/async): " + restricted.advice);
      }
    }
    if (name == "orvo::Lifetime::unowned") checkUnownedReason(reference->getBeginLoc());
  }

  // "unowned: <reason>" in a comment on the line of the call, or in the comment lines right above it (a text
  // in a string literal is no comment); the reason has at least three words and names what ends the work: a
  // clause with "ends" (or "end", "ended") as a verb that is not negated and names something besides the work
  // itself and words that name nothing ("it ends when it ends", "it ends when the work is done" name nothing;
  // "it ends when the panel goes", "the timer's timeout ends it" do). After a determiner or a possessive, or
  // before "of", "end" is a noun, and what follows it in its clause names no cause ("the end of the story",
  // "it ends at the end of the story" name nothing).
  void checkUnownedReason(SourceLocation location) {
    const SourceLocation expansion = sources_.getExpansionLoc(location);
    const FileID file = sources_.getFileID(expansion);
    const std::vector<CommentLine>& lines = commentLinesOf(file);
    const unsigned line = sources_.getExpansionLineNumber(expansion);
    if (line == 0 || line >= lines.size()) return;
    // The comment of the call's line, then the comment lines right above, nearest first.
    std::string joined = lines[line].text;
    for (unsigned above = line - 1; above >= 1 && lines[above].comment && !lines[above].code; --above) {
      joined = lines[above].text + " " + joined;
    }
    const size_t marker = joined.find("unowned:");
    const std::string reason = marker == std::string::npos ? std::string() : joined.substr(marker + 8);
    std::vector<std::string> words;
    std::istringstream stream(reason);
    for (std::string word; stream >> word;) {
      if (std::count_if(word.begin(), word.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }) >=
          2) {
        words.push_back(word);
      }
    }
    if (marker == std::string::npos) {
      report(location, "unowned-reason",
             "work without an owner: give it one, or say why with a comment 'unowned: <reason>' on its line or "
             "in the comment lines right above");
    } else if (words.size() < 3) {
      report(location, "unowned-reason", "the 'unowned:' comment gives no reason: say why nothing owns this work");
    } else if (const std::optional<bool> named = namesWhatEnds(reason); !named) {
      report(location, "unowned-reason",
             "the 'unowned:' comment does not say what ends the work: name it ('… ends when …')");
    } else if (!*named) {
      report(location, "unowned-reason",
             "the 'unowned:' comment does not name what ends the work, or says nothing does: name an owner, a "
             "signal or a timer ('it ends when the panel goes')");
    }
  }

  // Whether a reason names what ends the work (see checkUnownedReason); empty when it says nothing of an end.
  static std::optional<bool> namesWhatEnds(const std::string& reason) {
    static const std::set<std::string> ending{"end", "ends", "ended"};
    static const std::set<std::string> negation{"never", "not", "no", "nothing", "nobody", "none", "neither",
                                                "nor", "without", "cannot"};
    // Words that name nothing that could end the work: the work itself, pronouns, joints and fillers.
    static const std::set<std::string> empty{
        "it",      "its",       "itself",  "this",      "that",     "these",   "those",   "they",    "them",
        "their",   "there",     "here",    "the",       "a",        "an",      "of",      "to",      "in",
        "on",      "upon",      "at",      "as",        "by",       "for",     "from",    "with",    "when",
        "whenever", "once",     "after",   "before",    "until",    "till",    "if",      "or",      "and",
        "then",    "so",        "is",      "are",       "was",      "be",      "been",    "being",   "does",
        "do",      "did",       "done",    "has",       "have",     "had",     "will",    "would",   "can",
        "could",   "may",       "might",   "just",      "only",     "also",    "simply",  "ok",      "okay",
        "fine",    "later",     "eventually", "sometime", "soon",   "anyway",  "ever",    "what",    "which",
        "who",     "whatever",  "whichever", "all",     "any",      "some",    "own",     "finish",  "finishes",
        "finished", "over",     "complete", "completes", "completed", "work",  "works",   "task",    "tasks",
        "job",     "jobs",      "coroutine", "run",     "runs",     "running", "return",  "returns", "returned",
        "one",     "thing",     "something", "way",     "time",     "itself",  "naturally", "normally", "always",
        "eventually", "whenever", "somewhere", "somehow"};
    // Words after which "end" is a noun.
    static const std::set<std::string> determiners{"the", "a", "an", "its", "their", "this", "that", "these",
                                                   "those", "his", "her", "our", "my", "your", "no", "any",
                                                   "each", "every", "some", "whose"};
    std::optional<bool> verdict;
    std::string clause;
    auto judge = [&] {
      std::vector<std::string> words;
      std::string word;
      auto flush = [&] {
        if (!word.empty()) words.push_back(word);
        word.clear();
      };
      for (char c : clause) {
        const auto letter = static_cast<unsigned char>(c);
        if (std::isalpha(letter) || c == '\'') {
          word += static_cast<char>(std::tolower(letter));
        } else {
          flush();
        }
      }
      flush();
      bool ends = false;
      bool negated = false;
      bool names = false;
      // After "end" as a noun ("the end of the story"), the rest of the clause says whose end it is, not
      // what brings it.
      bool afterNoun = false;
      bool possessive = false;  // the word before was one ("the panel's end")
      std::string before;
      for (size_t i = 0; i < words.size(); ++i) {
        std::string each = words[i];
        if (each.size() > 3 && each.compare(each.size() - 3, 3, "n't") == 0) negated = true;
        const bool owns = each.size() > 2 && each.compare(each.size() - 2, 2, "'s") == 0;
        if (owns) each.resize(each.size() - 2);
        each.erase(std::remove(each.begin(), each.end(), '\''), each.end());
        if (ending.count(each)) {
          const bool noun = possessive || determiners.count(before) || (i + 1 < words.size() && words[i + 1] == "of");
          if (noun) {
            afterNoun = true;
          } else {
            ends = true;
          }
        } else if (negation.count(each)) {
          negated = true;
        } else if (each.size() >= 2 && !empty.count(each) && !afterNoun) {
          names = true;
        }
        possessive = owns;
        before = each;
      }
      if (ends) verdict = verdict.value_or(false) || (names && !negated);
      clause.clear();
    };
    for (char c : reason) {
      if (std::strchr(";.,!?:()", c)) {
        judge();
      } else {
        clause += c;
      }
    }
    judge();
    return verdict;
  }

  // A file's comments by line (1-based): what the comments on each line say, whether the line holds a comment
  // (a line inside a block comment does), and whether it holds anything else. Read with clang's lexer, so a
  // comment marker inside a string literal is text, not a comment.
  struct CommentLine {
    std::string text;
    bool comment = false;
    bool code = false;
  };

  const std::vector<CommentLine>& commentLinesOf(FileID file) {
    if (auto found = commentLines_.find(file); found != commentLines_.end()) return found->second;
    std::vector<CommentLine>& lines = commentLines_[file];
    bool invalid = false;
    const llvm::StringRef text = sources_.getBufferData(file, &invalid);
    if (invalid) return lines;
    lines.resize(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 2);
    Lexer lexer(sources_.getLocForStartOfFile(file), context_.getLangOpts(), text.begin(), text.begin(), text.end());
    lexer.SetCommentRetentionState(true);
    Token token;
    for (;;) {
      lexer.LexFromRawLexer(token);
      if (token.is(tok::eof)) break;
      const unsigned first = sources_.getSpellingLineNumber(token.getLocation());
      const unsigned last = sources_.getSpellingLineNumber(token.getEndLoc());
      if (first == 0 || last >= lines.size()) continue;
      if (!token.is(tok::comment)) {
        for (unsigned line = first; line <= last; ++line) lines[line].code = true;
        continue;
      }
      llvm::StringRef body = text.substr(sources_.getFileOffset(token.getLocation()), token.getLength());
      if (body.consume_front("//")) {
        lines[first].text += " " + body.str();
      } else {
        body.consume_front("/*");
        body.consume_back("*/");
        // Each line of a block comment says its part on its own line, without a leading '*'.
        llvm::SmallVector<llvm::StringRef, 8> parts;
        body.split(parts, '\n');
        for (size_t i = 0; i < parts.size() && first + i <= last; ++i) {
          llvm::StringRef part = parts[i].trim();
          part.consume_front("*");
          lines[first + i].text += " " + part.str();
        }
      }
      for (unsigned line = first; line <= last; ++line) lines[line].comment = true;
    }
    return lines;
  }

  static bool annotated(const Decl* decl, llvm::StringRef annotation) {
    for (const auto* attribute : decl->specific_attrs<AnnotateAttr>()) {
      if (attribute->getAnnotation() == annotation) return true;
    }
    return false;
  }

  // --- findings -------------------------------------------------------------------------------------------

  static SourceLocation locationOf(const DynTypedNode& node) {
    if (const auto* stmt = node.get<Stmt>()) return stmt->getBeginLoc();
    if (const auto* decl = node.get<Decl>()) return decl->getLocation();
    return {};
  }

  std::string describeCall(const CallExpr* call) {
    if (const FunctionDecl* callee = call->getDirectCallee()) {
      if (const auto* method = dyn_cast<CXXMethodDecl>(callee); method && method->getParent()->isLambda()) {
        return "a lambda's call";
      }
      return nameOf(callee) + "()";
    }
    return "a call";
  }

  void report(SourceLocation location, std::string rule, std::string message) {
    const SourceLocation expansion = sources_.getExpansionLoc(location);
    Finding finding;
    finding.file = places_.fileOf(expansion);
    finding.line = sources_.getExpansionLineNumber(expansion);
    finding.column = sources_.getExpansionColumnNumber(expansion);
    finding.rule = std::move(rule);
    finding.message = std::move(message);
    findings_.push_back(std::move(finding));
  }

  ASTContext& context_;
  Sema& sema_;
  const SourceManager& sources_;
  Places places_;
  TypeReader types_;
  std::vector<Finding>& findings_;
  std::vector<const VarDecl*> taskVariables_;
  std::vector<std::pair<const ParmVarDecl*, const FunctionDecl*>> taskParameters_;
  llvm::DenseMap<const VarDecl*, std::vector<const DeclRefExpr*>> taskUses_;
  // Shared tasks: the variables and members a SharedTask made here went into (with where it was made), and
  // every use of a variable or member that keeps one.
  std::vector<std::pair<const VarDecl*, SourceLocation>> sharedVariables_;
  std::vector<std::pair<const FieldDecl*, SourceLocation>> sharedFieldStores_;
  llvm::DenseMap<const VarDecl*, std::vector<const DeclRefExpr*>> sharedUses_;
  llvm::DenseMap<const FieldDecl*, std::vector<const MemberExpr*>> sharedFieldUses_;
  std::set<const VarDecl*> checkedKeepers_;
  std::map<const FieldDecl*, bool> fieldVerdicts_;
  std::map<FileID, std::vector<CommentLine>> commentLines_;
  std::vector<const Expr*> sharedMakings_;
  llvm::DenseMap<const FunctionDecl*, std::vector<const Expr*>> functionUses_;
  std::set<const FunctionDecl*> runByOwners_;
  llvm::DenseMap<const CXXRecordDecl*, const LambdaExpr*> lambdas_;  // the lambda each lambda class is written by
};

// ---------------------------------------------------------------------------------------------------------
// Running clang

class Consumer : public ASTConsumer {
 public:
  Consumer(const Config& config, CompilerInstance& compiler, std::vector<Finding>& findings)
      : config_(config), compiler_(compiler), findings_(findings) {}

  // The bodies of functions outside the program (the system's, Qt's, QCoro's, the async library's) are not
  // parsed: they cannot hold the program's tasks, and most of a unit's parse goes to them.
  bool shouldSkipFunctionBody(Decl* decl) override {
    if (!places_) places_.emplace(config_, compiler_.getSourceManager());
    return places_->areaOf(decl) != Area::Checked;
  }

  void HandleTranslationUnit(ASTContext& context) override {
    if (compiler_.getDiagnostics().hasErrorOccurred()) return;
    UnitCheck(config_, context, compiler_.getSema(), findings_).run();
  }

 private:
  const Config& config_;
  CompilerInstance& compiler_;
  std::vector<Finding>& findings_;
  std::optional<Places> places_;
};

// Every file a unit's parse reads, the precompiled header's included.
class InputCollector : public DependencyCollector {
 public:
  bool needSystemDependencies() override { return true; }
  bool sawDependency(llvm::StringRef file, bool, bool, bool, bool missing) override {
    return !missing && !file.empty() && !file.startswith("<");
  }
};

// QCoro's own waits (on a timer, a signal, a reply, a future, a process, a thread, …) resume a chain
// whatever became of its owner; the program waits only through the async library, which drops a chain
// whose owner is gone. So a file of the program includes none of QCoro's headers but its task's, in any
// spelling (<qcoro/qcorotimer.h>, <qcorotimer.h>, <QCoroTimer>, <QCoro/QCoroCore>, <QCoro>, …): an include
// is known by the file it opens, in QCoro's own folders, not by how it is written.
bool isQCoroFolder(llvm::StringRef folder) {
  for (auto part = llvm::sys::path::begin(folder), end = llvm::sys::path::end(folder); part != end; ++part) {
    if (part->lower().rfind("qcoro", 0) == 0) return true;
  }
  return false;
}

// A QCoro header the program may include: the task and what it is made of, none of which waits on anything.
bool isQCoroTaskHeader(llvm::StringRef file) {
  std::string stem = llvm::sys::path::filename(file).lower();
  if (llvm::StringRef(stem).endswith(".h")) stem.resize(stem.size() - 2);
  if (llvm::StringRef(stem).startswith("qcoro")) stem.erase(0, 5);
  static const std::set<std::string> allowed{"task", "fwd", "coroutine", "config", "macros_p", "concepts_p"};
  return allowed.count(stem) != 0 || llvm::StringRef(stem).endswith("_export");
}

class QCoroIncludes : public PPCallbacks {
 public:
  QCoroIncludes(const Config& config, const SourceManager& sources, std::vector<Finding>& findings)
      : places_(config, sources), sources_(sources), findings_(findings) {}

  void InclusionDirective(SourceLocation hash, const Token&, llvm::StringRef written, bool angled, CharSourceRange,
                          OptionalFileEntryRef file, llvm::StringRef, llvm::StringRef, const Module*,
                          SrcMgr::CharacteristicKind) override {
    if (!file || places_.areaOf(hash) != Area::Checked) return;
    std::string path(file->getFileEntry().tryGetRealPathName());
    if (path.empty()) path = absolutePath(file->getName());
    if (!isQCoroFolder(llvm::sys::path::parent_path(path)) || isQCoroTaskHeader(path)) return;
    Finding finding;
    finding.file = places_.fileOf(hash);
    finding.line = sources_.getExpansionLineNumber(hash);
    finding.column = sources_.getExpansionColumnNumber(hash);
    finding.rule = "qcoro-wait";
    finding.message = std::string("#include ") + (angled ? "<" : "\"") + written.str() + (angled ? ">" : "\"") +
                      " opens QCoro's own waits, which resume a chain whose owner is gone; wait through "
                      "src/platform/async (nextSignal, awaitFuture, delay)";
    findings_.push_back(std::move(finding));
  }

 private:
  Places places_;
  const SourceManager& sources_;
  std::vector<Finding>& findings_;
};

class Action : public ASTFrontendAction {
 public:
  Action(const Config& config, std::vector<Finding>& findings, std::shared_ptr<InputCollector> inputs)
      : config_(config), findings_(findings), inputs_(std::move(inputs)) {}

  bool BeginInvocation(CompilerInstance& compiler) override {
    compiler.addDependencyCollector(inputs_);
    return true;
  }

  std::unique_ptr<ASTConsumer> CreateASTConsumer(CompilerInstance& compiler, llvm::StringRef) override {
    compiler.getFrontendOpts().SkipFunctionBodies = true;
    compiler.getPreprocessor().addPPCallbacks(
        std::make_unique<QCoroIncludes>(config_, compiler.getSourceManager(), findings_));
    return std::make_unique<Consumer>(config_, compiler, findings_);
  }

 private:
  const Config& config_;
  std::vector<Finding>& findings_;
  std::shared_ptr<InputCollector> inputs_;
};

class ActionFactory : public tooling::FrontendActionFactory {
 public:
  ActionFactory(const Config& config, std::vector<Finding>& findings, std::shared_ptr<InputCollector> inputs)
      : config_(config), findings_(findings), inputs_(std::move(inputs)) {}
  std::unique_ptr<FrontendAction> create() override { return std::make_unique<Action>(config_, findings_, inputs_); }

 private:
  const Config& config_;
  std::vector<Finding>& findings_;
  std::shared_ptr<InputCollector> inputs_;
};

// Keeps the first errors of a unit.
class ErrorCollector : public DiagnosticConsumer {
 public:
  void HandleDiagnostic(DiagnosticsEngine::Level level, const Diagnostic& info) override {
    DiagnosticConsumer::HandleDiagnostic(level, info);
    if (level < DiagnosticsEngine::Error || messages.size() >= 5) return;
    llvm::SmallString<256> text;
    info.FormatDiagnostic(text);
    std::string where;
    if (info.hasSourceManager() && info.getLocation().isValid()) {
      const PresumedLoc presumed = info.getSourceManager().getPresumedLoc(info.getLocation());
      if (presumed.isValid())
        where = std::string(presumed.getFilename()) + ":" + std::to_string(presumed.getLine()) + ": ";
    }
    messages.push_back(where + std::string(text));
  }
  std::vector<std::string> messages;
};

// The configurations each unit is read in: as the build folder compiles it, the other one (a Debug command
// gets the definitions of a Release build, a Release command loses them), and the sanitizer build's (a Debug
// build with AddressSanitizer and UndefinedBehaviorSanitizer, see scripts/sanitize), in which the tests run
// too: code that only one of them compiles (under NDEBUG, __SANITIZE_ADDRESS__,
// __has_feature(address_sanitizer), …) is read as well. Reading each configuration the program is built in,
// rather than guessing at what a skipped block holds, reads such code with the types it is compiled with.
enum class Configuration { AsBuilt, Other, Sanitizer };
constexpr Configuration kConfigurations[] = {Configuration::AsBuilt, Configuration::Other, Configuration::Sanitizer};

const char* nameOf(Configuration configuration) {
  switch (configuration) {
    case Configuration::AsBuilt:
      return "as built";
    case Configuration::Other:
      return "other configuration";
    case Configuration::Sanitizer:
      return "sanitizer configuration";
  }
  return "?";
}

// The flags a Release build defines that a Debug one does not.
bool isReleaseDefinition(const tooling::CommandLineArguments& arguments, size_t i) {
  const std::string& argument = arguments[i];
  if (argument == "-DNDEBUG" || argument == "-DQT_NO_DEBUG") return true;
  return argument == "-D" && i + 1 < arguments.size() &&
         (arguments[i + 1] == "NDEBUG" || arguments[i + 1] == "QT_NO_DEBUG");
}

bool isSanitizerFlag(llvm::StringRef argument) {
  return argument.startswith("-fsanitize") || argument.startswith("-fno-sanitize");
}

tooling::CommandLineArguments inConfiguration(const tooling::CommandLineArguments& arguments,
                                              Configuration configuration) {
  if (configuration == Configuration::AsBuilt) return arguments;
  bool release = false;
  for (size_t i = 0; i < arguments.size(); ++i) release = release || isReleaseDefinition(arguments, i);
  tooling::CommandLineArguments result;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (isSanitizerFlag(arguments[i])) continue;
    if (!isReleaseDefinition(arguments, i)) {
      result.push_back(arguments[i]);
    } else if (arguments[i] == "-D") {
      ++i;
    }
  }
  // Before the source, which clang's tools keep last.
  const auto at = result.empty() ? result.end() : std::prev(result.end());
  if (configuration == Configuration::Sanitizer) {
    // The build is GCC's, which says so with __SANITIZE_ADDRESS__ (clang with __has_feature alone). clang's own
    // lists of what the sanitizers leave alone are not installed with its library, nor needed to read the code.
    result.insert(at, {"-fsanitize=address,undefined", "-fno-sanitize-ignorelist", "-D__SANITIZE_ADDRESS__=1"});
  } else if (!release) {
    result.insert(at, {"-DNDEBUG", "-DQT_NO_DEBUG"});
  }
  return result;
}

// The build's commands are GCC's: clang reads them without GCC's own flags, with warnings off (the build
// has its own), in the given configuration. The precompiled header the build force-includes is taken from
// `headers` (see PrecompiledHeaders) or, failing that, as the text it is made of, never as GCC's compiled
// form of it.
using PrecompiledHeaders = std::map<std::string, std::string>;  // force-included header -> clang's precompiled form

tooling::ArgumentsAdjuster clangFlavour(const PrecompiledHeaders* headers, Configuration configuration) {
  return [headers, configuration](const tooling::CommandLineArguments& given, llvm::StringRef) {
    const tooling::CommandLineArguments arguments = inConfiguration(given, configuration);
    tooling::CommandLineArguments result;
    for (size_t i = 0; i < arguments.size(); ++i) {
      const std::string& argument = arguments[i];
      if (i == 0) {
        result.push_back(argument);
        result.push_back("-resource-dir=" ASYNC_OWNER_CHECK_RESOURCE_DIR);
        continue;
      }
      if (argument == "-include" && i + 1 < arguments.size() && llvm::StringRef(arguments[i + 1]).endswith(".hxx")) {
        const std::string& header = arguments[++i];
        const auto precompiled = headers ? headers->find(header) : PrecompiledHeaders::const_iterator();
        // Given to the compiler proper, the driver does not look for a compiled header beside it.
        if (headers && precompiled != headers->end()) {
          for (const char* part : {"-Xclang", "-include-pch", "-Xclang"}) result.push_back(part);
          result.push_back(precompiled->second);
        } else {
          for (const char* part : {"-Xclang", "-include", "-Xclang"}) result.push_back(part);
          result.push_back(header);
        }
        continue;
      }
      const llvm::StringRef flag(argument);
      if (flag == "-Werror" || flag.startswith("-Werror=") || flag == "-Winvalid-pch" || flag == "-fcoroutines" ||
          flag.startswith("-fconcepts-diagnostics-depth") || flag == "-fno-fat-lto-objects" ||
          flag.startswith("-fdiagnostics-color")) {
        continue;
      }
      result.push_back(argument);
    }
    // Qt's slot and invokable markers, which expand to nothing for a compiler, become annotations.
    result.push_back("-DQT_ANNOTATE_ACCESS_SPECIFIER(x)=__attribute__((annotate(#x)))");
    result.push_back("-DQT_ANNOTATE_FUNCTION(x)=__attribute__((annotate(#x)))");
    result.push_back("-w");
    result.push_back("-ferror-limit=5");
    return result;
  };
}

// Writes a precompiled header with no function bodies (none of it is the program's).
class PrecompileAction : public GeneratePCHAction {
 public:
  explicit PrecompileAction(std::string output) : output_(std::move(output)) {}

  bool BeginInvocation(CompilerInstance& compiler) override {
    compiler.getFrontendOpts().OutputFile = output_;
    compiler.getFrontendOpts().SkipFunctionBodies = true;
    return true;
  }

 private:
  std::string output_;
};

class PrecompileFactory : public tooling::FrontendActionFactory {
 public:
  explicit PrecompileFactory(std::string output) : output_(std::move(output)) {}
  std::unique_ptr<FrontendAction> create() override { return std::make_unique<PrecompileAction>(output_); }

 private:
  std::string output_;
};

std::string hexHash(llvm::StringRef text) { return llvm::utohexstr(llvm::xxHash64(text)); }

// The system headers most units include besides the force-included one (`--prelude`: Qt's widgets), as one
// header in the build folder, named by what it holds: a unit's kept findings name it among the files the
// unit read, the same in any clone. Written at once (a lookup of kept findings reads it), and only when
// missing: the precompiled header holds its time.
std::string writePrelude(const Config& config) {
  if (config.prelude.empty()) return {};
  std::string text;
  for (const std::string& name : config.prelude) text += "#include <" + name + ">\n";
  const std::string folder = config.buildDir + "async_owner_check";
  llvm::sys::fs::create_directories(folder);
  const std::string path = folder + "/prelude-" + hexHash(text) + ".h";
  auto current = llvm::MemoryBuffer::getFile(path);
  if (!current || (*current)->getBuffer() != text) {
    const std::string temporary = path + ".tmp" + std::to_string(llvm::sys::Process::getProcessId());
    std::error_code error;
    {
      llvm::raw_fd_ostream out(temporary, error);
      if (!error) out << text;
    }
    if (!error) llvm::sys::fs::rename(temporary, path);
  }
  return path;
}

// Most of a unit's parse goes to the header every unit of the build force-includes (Qt's core, the JSON
// library, the standard library). It is precompiled for clang from the command that precompiles it for the
// build (the entry "<header>.cxx", compiled as a header), once per configuration, and every unit reads that
// instead. The result is kept in the build folder and used again while this tool, clang, the header's
// command, the headers of the program it names and GCC's own precompiled form of it (which the build remakes
// when any system header changes) are the same. The prelude goes into it as well, found in the system
// folders the units name.
PrecompiledHeaders precompileHeaders(const Config& config, const tooling::CompilationDatabase& database,
                                     const std::vector<std::string>& units, const std::string& prelude,
                                     Configuration configuration) {
  std::set<std::string> headers;
  std::vector<std::string> systemFolders;
  for (const std::string& unit : units) {
    for (const tooling::CompileCommand& command : database.getCompileCommands(unit)) {
      for (size_t i = 0; i + 1 < command.CommandLine.size(); ++i) {
        const std::string& argument = command.CommandLine[i];
        const std::string& next = command.CommandLine[i + 1];
        if (argument == "-include" && llvm::StringRef(next).endswith(".hxx")) headers.insert(next);
        if (argument == "-isystem" &&
            std::find(systemFolders.begin(), systemFolders.end(), next) == systemFolders.end()) {
          systemFolders.push_back(next);
        }
      }
    }
  }
  PrecompiledHeaders precompiled;
  const std::string folder = config.buildDir + "async_owner_check";
  llvm::sys::fs::create_directories(folder);
  for (const std::string& header : headers) {
    const std::string source = header + ".cxx";
    const std::vector<tooling::CompileCommand> commands = database.getCompileCommands(source);
    if (commands.empty()) continue;
    const std::string prefix =
        hexHash(header) + (configuration == Configuration::AsBuilt ? "-built-"
                           : configuration == Configuration::Other ? "-other-"
                                                                   : "-sanitizer-");
    std::string key = std::string(ASYNC_OWNER_CHECK_SOURCE_HASH) + "\n" + getClangFullVersion() + "\n" + header + "\n";
    for (const std::string& argument : inConfiguration(commands.front().CommandLine, configuration))
      key += argument + " ";
    key += "\n" + prelude;
    for (const std::string& systemFolder : systemFolders) key += systemFolder + "\n";
    auto stamp = [&key](const std::string& path) {
      llvm::sys::fs::file_status status;
      if (llvm::sys::fs::status(path, status)) return;
      key += "\n" + path + " " + std::to_string(status.getSize()) + " " +
             std::to_string(status.getLastModificationTime().time_since_epoch().count());
    };
    stamp(header + ".gch");
    if (auto text = llvm::MemoryBuffer::getFile(header)) {
      static const std::regex quoted(R"re(#include "([^"]+)")re");
      const std::string body = (*text)->getBuffer().str();
      for (auto it = std::sregex_iterator(body.begin(), body.end(), quoted); it != std::sregex_iterator(); ++it) {
        stamp((*it)[1].str());
      }
    }
    if (!prelude.empty()) stamp(prelude);
    const std::string output = folder + "/" + prefix + hexHash(key) + ".pch";
    if (llvm::sys::fs::exists(output)) {
      utime(output.c_str(), nullptr);  // in use
      precompiled[header] = output;
      continue;
    }
    llvm::IntrusiveRefCntPtr<llvm::vfs::FileSystem> files(llvm::vfs::createPhysicalFileSystem().release());
    tooling::ClangTool tool(database, {source}, std::make_shared<PCHContainerOperations>(), files);
    tool.setRestoreWorkingDir(false);
    tool.appendArgumentsAdjuster(clangFlavour(nullptr, configuration));
    if (!prelude.empty()) {
      tooling::CommandLineArguments extra;
      for (const std::string& systemFolder : systemFolders) extra.insert(extra.end(), {"-isystem", systemFolder});
      extra.insert(extra.end(), {"-Xclang", "-include", "-Xclang", prelude});
      tool.appendArgumentsAdjuster(tooling::getInsertArgumentAdjuster(extra, tooling::ArgumentInsertPosition::END));
    }
    IgnoringDiagConsumer quiet;
    tool.setDiagnosticConsumer(&quiet);
    // Written beside, then renamed: a second run of the check in the same folder never reads half of it.
    const std::string temporary = output + ".tmp" + std::to_string(llvm::sys::Process::getProcessId());
    PrecompileFactory factory(temporary);
    if (tool.run(&factory) != 0 || llvm::sys::fs::rename(temporary, output)) {
      llvm::sys::fs::remove(temporary);
      continue;
    }
    precompiled[header] = output;
    // Other forms of the same header unused for a day go (the check's tests use one without the prelude).
    const auto limit = std::chrono::system_clock::now() - std::chrono::hours(24);
    std::error_code error;
    for (llvm::sys::fs::directory_iterator it(folder, error), end; it != end && !error; it.increment(error)) {
      const llvm::StringRef name = llvm::sys::path::filename(it->path());
      llvm::sys::fs::file_status status;
      if (name.startswith(prefix) && name.endswith(".pch") && it->path() != output &&
          !llvm::sys::fs::status(it->path(), status) && status.getLastModificationTime() < limit) {
        llvm::sys::fs::remove(it->path());
      }
    }
  }
  return precompiled;
}

// The precompiled headers of each configuration, each made when a unit first needs it: a run that finds
// every unit's findings kept makes none.
class LazyHeaders {
 public:
  LazyHeaders(const Config& config, const tooling::CompilationDatabase& database, const std::vector<std::string>& units,
              std::string prelude)
      : config_(config), database_(database), units_(units), prelude_(std::move(prelude)) {}

  const PrecompiledHeaders& of(Configuration configuration) {
    const auto index = static_cast<size_t>(configuration);
    std::call_once(made_[index], [&] {
      const auto start = std::chrono::steady_clock::now();
      headers_[index] = precompileHeaders(config_, database_, units_, prelude_, configuration);
      if (config_.stats) {
        std::string line;
        llvm::raw_string_ostream out(line);
        out << llvm::format("%6.2f s  ",
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count())
            << headers_[index].size() << " precompiled header(s), " << nameOf(configuration) << "\n";
        llvm::errs() << out.str();
      }
    });
    return headers_[index];
  }

 private:
  const Config& config_;
  const tooling::CompilationDatabase& database_;
  const std::vector<std::string>& units_;
  const std::string prelude_;
  std::once_flag made_[std::size(kConfigurations)];
  PrecompiledHeaders headers_[std::size(kConfigurations)];
};

// The findings of units read before, kept while nothing the unit read has changed. Found by what they are
// about only, never by where a clone lies: the key of a unit is this tool, clang, the configuration and the
// unit's command with the checkout's and the build folder's paths made relative; under it, each reading of
// the unit keeps the content hash of every file its parse read (the system's and Qt's headers included, the
// checkout's and build folder's files by their paths relative to them) and its findings, in a file named by
// those hashes. Two clones with the same files share one reading, clones that differ keep one each (the
// last kVariants used of a unit), and none overwrites another's. A reading unused for a month goes.
class ResultCache {
 public:
  ResultCache(const Config& config, std::string folder) : config_(config), folder_(std::move(folder)) {
    llvm::sys::fs::create_directories(folder_);
  }

  std::optional<std::vector<Finding>> lookup(const std::string& unit, const tooling::CompilationDatabase& database,
                                             Configuration configuration) {
    for (const std::string& reading : readingsOf(keyOf(unit, database, configuration))) {
      if (auto findings = read(reading)) {
        utime(reading.c_str(), nullptr);  // used now: kept another month, and tried first
        return findings;
      }
    }
    return std::nullopt;
  }

  void store(const std::string& unit, const tooling::CompilationDatabase& database, Configuration configuration,
             const std::vector<std::string>& inputs, const std::vector<Finding>& findings) {
    std::set<std::string> lines;  // sorted: the same files give the same name
    for (const std::string& input : inputs) {
      const std::string path = absolutePath(input);
      // clang's precompiled header names the folder of the clone it was made in; the files it was made of
      // are inputs of the unit as well.
      if (llvm::StringRef(path).endswith(".pch")) continue;
      const std::optional<uint64_t> hash = hashOf(path);
      if (!hash) return;
      lines.insert("input " + llvm::utohexstr(*hash) + " " + shorten(path) + "\n");
    }
    std::string inputsText;
    for (const std::string& line : lines) inputsText += line;
    std::string text = std::string(kFormat) + "\n" + inputsText;
    for (const Finding& finding : findings) {
      text += "finding " + finding.file + "\t" + std::to_string(finding.line) + "\t" + std::to_string(finding.column) +
              "\t" + finding.rule + "\t" + finding.message + "\n";
    }
    const std::string key = keyOf(unit, database, configuration);
    llvm::sys::fs::create_directories(key);
    const std::string reading = key + "/" + hexHash(inputsText);
    const std::string temporary = reading + ".tmp" + std::to_string(llvm::sys::Process::getProcessId()) + "-" +
                                  std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    {
      std::error_code error;
      llvm::raw_fd_ostream out(temporary, error);
      if (error) return;
      out << text;
    }
    if (llvm::sys::fs::rename(temporary, reading)) llvm::sys::fs::remove(temporary);
    // The readings of other states of the files beyond the last kVariants used go.
    const std::vector<std::string> readings = readingsOf(key);
    for (size_t i = kVariants; i < readings.size(); ++i) llvm::sys::fs::remove(readings[i]);
  }

  void forgetOld() {
    const auto limit = std::chrono::system_clock::now() - std::chrono::hours(24 * 30);
    auto old = [&](const std::string& path) {
      llvm::sys::fs::file_status status;
      return !llvm::sys::fs::status(path, status) && status.getLastModificationTime() < limit;
    };
    std::error_code error;
    for (llvm::sys::fs::directory_iterator it(folder_, error), end; it != end && !error; it.increment(error)) {
      if (it->type() != llvm::sys::fs::file_type::directory_file) {
        if (old(it->path())) llvm::sys::fs::remove(it->path());  // a unit's findings as an earlier tool kept them
        continue;
      }
      std::error_code inner;
      for (llvm::sys::fs::directory_iterator reading(it->path(), inner), last; reading != last && !inner;
           reading.increment(inner)) {
        if (old(reading->path())) llvm::sys::fs::remove(reading->path());
      }
      llvm::sys::fs::remove(it->path(), /*IgnoreNonExisting=*/true);  // only when empty
    }
  }

 private:
  static constexpr const char* kFormat = "async_owner_check cache 2";
  static constexpr size_t kVariants = 6;

  std::optional<std::vector<Finding>> read(const std::string& reading) {
    auto buffer = llvm::MemoryBuffer::getFile(reading);
    if (!buffer) return std::nullopt;
    llvm::SmallVector<llvm::StringRef, 0> lines;
    (*buffer)->getBuffer().split(lines, '\n', -1, false);
    if (lines.empty() || lines[0] != kFormat) return std::nullopt;
    std::vector<Finding> findings;
    for (size_t i = 1; i < lines.size(); ++i) {
      const auto [kind, rest] = lines[i].split(' ');
      if (kind == "input") {
        const auto [hash, path] = rest.split(' ');
        const std::optional<uint64_t> current = hashOf(expand(path.str()));
        if (!current || llvm::utohexstr(*current) != hash) return std::nullopt;
      } else if (kind == "finding") {
        llvm::SmallVector<llvm::StringRef, 5> fields;
        rest.split(fields, '\t', 4, false);
        if (fields.size() != 5) return std::nullopt;
        Finding finding;
        finding.file = fields[0].str();
        finding.line = static_cast<unsigned>(std::stoul(fields[1].str()));
        finding.column = static_cast<unsigned>(std::stoul(fields[2].str()));
        finding.rule = fields[3].str();
        finding.message = fields[4].str();
        findings.push_back(std::move(finding));
      } else {
        return std::nullopt;
      }
    }
    return findings;
  }

  // The readings kept under a key, the one used last first.
  std::vector<std::string> readingsOf(const std::string& key) {
    std::vector<std::pair<std::chrono::system_clock::time_point, std::string>> found;
    std::error_code error;
    for (llvm::sys::fs::directory_iterator it(key, error), end; it != end && !error; it.increment(error)) {
      if (llvm::StringRef(it->path()).contains(".tmp")) continue;
      llvm::sys::fs::file_status status;
      if (!llvm::sys::fs::status(it->path(), status)) found.emplace_back(status.getLastModificationTime(), it->path());
    }
    std::sort(found.begin(), found.end(), std::greater<>());
    std::vector<std::string> readings;
    for (auto& [time, path] : found) readings.push_back(std::move(path));
    return readings;
  }

  std::string keyOf(const std::string& unit, const tooling::CompilationDatabase& database,
                    Configuration configuration) {
    std::string key = std::string(ASYNC_OWNER_CHECK_SOURCE_HASH) + "\n" + getClangFullVersion() + "\n" +
                      nameOf(configuration) + "\n" + shorten(unit) + "\n";
    for (const std::string& folder : config_.library) key += folder + "\n";
    for (const tooling::CompileCommand& command : database.getCompileCommands(unit)) {
      for (const std::string& argument : command.CommandLine) key += shortenAll(argument) + '\0';
    }
    return folder_ + "/" + hexHash(key);
  }

  // A path relative to the checkout or the build folder, or as it is.
  std::string shorten(const std::string& path) const {
    if (startsWith(path, config_.buildDir)) return "@build/" + path.substr(config_.buildDir.size());
    if (startsWith(path, config_.root)) return "@root/" + path.substr(config_.root.size());
    return path;
  }
  std::string shortenAll(std::string text) const {
    for (const auto& [folder, name] : {std::pair{config_.buildDir, "@build/"}, std::pair{config_.root, "@root/"}}) {
      for (size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at + 1)) {
        text.replace(at, folder.size(), name);
      }
    }
    return text;
  }
  std::string expand(const std::string& path) const {
    if (startsWith(path, "@build/")) return config_.buildDir + path.substr(7);
    if (startsWith(path, "@root/")) return config_.root + path.substr(6);
    return path;
  }

  std::optional<uint64_t> hashOf(const std::string& path) {
    {
      const std::lock_guard lock(mutex_);
      if (auto found = hashes_.find(path); found != hashes_.end()) return found->second;
    }
    std::optional<uint64_t> hash;
    if (auto buffer = llvm::MemoryBuffer::getFile(path, /*IsText=*/false, /*RequiresNullTerminator=*/false)) {
      // A file of the checkout or the build folder may name either (the precompiled header's list does).
      hash = shorten(path) != path ? llvm::xxHash64(shortenAll((*buffer)->getBuffer().str()))
                                   : llvm::xxHash64((*buffer)->getBuffer());
    }
    const std::lock_guard lock(mutex_);
    hashes_[path] = hash;
    return hash;
  }

  const Config& config_;
  std::string folder_;
  std::mutex mutex_;
  std::map<std::string, std::optional<uint64_t>> hashes_;
};

struct UnitResult {
  std::vector<Finding> findings;
  std::vector<std::string> errors;
  double seconds = 0;
  bool cached = false;
};

UnitResult checkUnit(const Config& config, const tooling::CompilationDatabase& database, LazyHeaders& headers,
                     ResultCache* cache, const std::string& file, Configuration configuration) {
  UnitResult result;
  const auto start = std::chrono::steady_clock::now();
  if (cache) {
    if (auto findings = cache->lookup(file, database, configuration)) {
      result.findings = std::move(*findings);
      result.cached = true;
      return result;
    }
  }
  llvm::IntrusiveRefCntPtr<llvm::vfs::FileSystem> files(llvm::vfs::createPhysicalFileSystem().release());
  tooling::ClangTool tool(database, {file}, std::make_shared<PCHContainerOperations>(), files);
  tool.setRestoreWorkingDir(false);
  tool.appendArgumentsAdjuster(clangFlavour(&headers.of(configuration), configuration));
  ErrorCollector errors;
  tool.setDiagnosticConsumer(&errors);
  auto inputs = std::make_shared<InputCollector>();
  ActionFactory factory(config, result.findings, inputs);
  const int status = tool.run(&factory);
  result.errors = errors.messages;
  if (status != 0 && result.errors.empty()) result.errors.push_back("clang could not parse the unit");
  if (cache && result.errors.empty())
    cache->store(file, database, configuration, inputs->getDependencies(), result.findings);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

// --- the check's own tests: "expect: <rule>[, <rule>]" or "expect@+N: …" comments in the given sources ----

std::multiset<std::pair<unsigned, std::string>> expectationsOf(const std::string& path) {
  std::multiset<std::pair<unsigned, std::string>> expected;
  auto buffer = llvm::MemoryBuffer::getFile(path);
  if (!buffer) return expected;
  llvm::SmallVector<llvm::StringRef, 0> lines;
  (*buffer)->getBuffer().split(lines, '\n');
  static const std::regex marker(R"(expect(@\+([0-9]+))?:\s*([a-z-]+(\s*,\s*[a-z-]+)*))");
  static const std::regex rule(R"([a-z-]+)");
  for (unsigned i = 0; i < lines.size(); ++i) {
    const std::string line = lines[i].str();
    std::smatch match;
    if (!std::regex_search(line, match, marker)) continue;
    const unsigned offset = match[2].matched ? static_cast<unsigned>(std::stoul(match[2].str())) : 0;
    const std::string rules = match[3];
    for (auto it = std::sregex_iterator(rules.begin(), rules.end(), rule); it != std::sregex_iterator(); ++it) {
      expected.insert({i + 1 + offset, it->str()});
    }
  }
  return expected;
}

int usage(const char* message) {
  llvm::errs()
      << "async_owner_check: " << message
      << "\nusage: async_owner_check --build <folder> --root <checkout> [--jobs N] [--stats] [--cache <folder>]"
                  " [--prelude <header>]..."
         " [--select <folder>]... [--skip <folder>]... [--verify] [<source>... [-- <compiler flags>]]\n";
  return 2;
}

std::string folderPath(const std::string& path) {
  std::string absolute = absolutePath(path);
  if (!absolute.empty() && absolute.back() != '/') absolute += '/';
  return absolute;
}

}  // namespace

int main(int argc, char** argv) {
  Config config;
  std::string build;
  std::string root;
  std::optional<std::vector<std::string>> fixedCommand;
  std::string cacheFolder;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--") {
      fixedCommand.emplace(argv + i + 1, argv + argc);
      break;
    }
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    if (argument == "--build") {
      build = value();
    } else if (argument == "--root") {
      root = value();
    } else if (argument == "--jobs") {
      config.jobs = static_cast<unsigned>(std::atoi(value().c_str()));
    } else if (argument == "--select") {
      config.select.push_back(value());
    } else if (argument == "--skip") {
      config.skip.push_back(value());
    } else if (argument == "--prelude") {
      config.prelude.push_back(value());
    } else if (argument == "--cache") {
      cacheFolder = value();
    } else if (argument == "--verify") {
      config.verify = true;
    } else if (argument == "--stats") {
      config.stats = true;
    } else if (!argument.empty() && argument[0] == '-') {
      return usage(("unknown option " + argument).c_str());
    } else {
      config.files.push_back(argument);
    }
  }
  if (build.empty() || root.empty()) return usage("--build and --root are required");
  config.buildDir = folderPath(build);
  config.root = folderPath(root);

  std::unique_ptr<tooling::CompilationDatabase> database;
  if (fixedCommand) {
    if (config.files.empty()) return usage("give the sources to read with the command after --");
    llvm::SmallString<256> here;
    llvm::sys::fs::current_path(here);
    database = std::make_unique<tooling::FixedCompilationDatabase>(here, *fixedCommand);
  } else {
    std::string error;
    database = tooling::JSONCompilationDatabase::loadFromFile(config.buildDir + "compile_commands.json", error,
                                                              tooling::JSONCommandLineSyntax::AutoDetect);
    if (!database) {
      llvm::errs() << "async_owner_check: " << error << " (configure the build folder first)\n";
      return 2;
    }
  }

  std::vector<std::string> units;
  if (!config.files.empty()) {
    for (const std::string& file : config.files) {
      const std::string path = absolutePath(file);
      if (database->getCompileCommands(path).empty()) {
        llvm::errs() << "async_owner_check: " << file << " has no command in " << config.buildDir
                     << "compile_commands.json\n";
        return 2;
      }
      units.push_back(path);
    }
  } else {
    if (config.select.empty()) return usage("give the folders to check (--select) or the sources");
    for (const std::string& file : database->getAllFiles()) {
      const std::string path = absolutePath(file);
      if (path.find("_autogen/") != std::string::npos) continue;
      std::string relative;
      if (startsWith(path, config.buildDir))
        relative = path.substr(config.buildDir.size());
      else if (startsWith(path, config.root))
        relative = path.substr(config.root.size());
      else
        continue;
      const bool selected = std::any_of(config.select.begin(), config.select.end(),
                                        [&](const std::string& folder) { return startsWith(relative, folder); });
      const bool skipped = std::any_of(config.skip.begin(), config.skip.end(),
                                       [&](const std::string& folder) { return startsWith(relative, folder); });
      if (selected && !skipped) units.push_back(path);
    }
    std::sort(units.begin(), units.end());
    units.erase(std::unique(units.begin(), units.end()), units.end());
    if (units.empty()) {
      llvm::errs() << "async_owner_check: no unit selected in " << config.buildDir << "compile_commands.json\n";
      return 2;
    }
  }

  const auto start = std::chrono::steady_clock::now();
  std::optional<ResultCache> cache;
  if (!cacheFolder.empty()) {
    cache.emplace(config, absolutePath(cacheFolder));
  }
  LazyHeaders headers(config, *database, units, writePrelude(config));
  // Each unit in each configuration.
  struct Job {
    size_t unit;
    Configuration configuration;
  };
  std::vector<Job> jobs;
  for (size_t i = 0; i < units.size(); ++i) {
    for (Configuration configuration : kConfigurations) {
      // Only the build folder's commands are built with the sanitizers (the Windows builds are not).
      if (configuration != Configuration::Sanitizer || !fixedCommand) jobs.push_back({i, configuration});
    }
  }
  std::vector<UnitResult> results(jobs.size());
  {
    llvm::ThreadPool pool(llvm::hardware_concurrency(config.jobs));
    for (size_t i = 0; i < jobs.size(); ++i) {
      pool.async([&, i] {
        results[i] = checkUnit(config, *database, headers, cache ? &*cache : nullptr, units[jobs[i].unit],
                               jobs[i].configuration);
      });
    }
    pool.wait();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  if (cache) cache->forgetOld();
  int status = 0;
  std::set<Finding> findings;
  size_t cached = 0;
  for (size_t i = 0; i < jobs.size(); ++i) {
    const std::string& unit = units[jobs[i].unit];
    if (!results[i].errors.empty()) {
      llvm::errs() << "async_owner_check: " << unit << " does not parse with clang (" << nameOf(jobs[i].configuration)
                   << "):\n";
      for (const std::string& message : results[i].errors) llvm::errs() << "  " << message << "\n";
      status = 2;
    }
    findings.insert(results[i].findings.begin(), results[i].findings.end());
    if (results[i].cached) ++cached;
    if (config.stats)
      llvm::errs() << llvm::format("%6.2f s  ", results[i].seconds) << unit << " (" << nameOf(jobs[i].configuration)
                   << (results[i].cached ? ", cached" : "") << ")\n";
  }

  if (config.verify) {
    for (const std::string& unit : units) {
      const std::string relative = startsWith(unit, config.root) ? unit.substr(config.root.size()) : unit;
      auto expected = expectationsOf(unit);
      for (const Finding& finding : findings) {
        if (finding.file != relative) continue;
        auto match = expected.find({finding.line, finding.rule});
        if (match != expected.end()) {
          expected.erase(match);
          continue;
        }
        llvm::outs() << finding.file << ":" << finding.line << ":" << finding.column << ": unexpected " << finding.rule
                     << ": " << finding.message << "\n";
        if (status == 0) status = 1;
      }
      for (const auto& [line, rule] : expected) {
        llvm::outs() << relative << ":" << line << ": expected " << rule << ", not found\n";
        if (status == 0) status = 1;
      }
    }
    for (const Finding& finding : findings) {
      const bool inUnit = std::any_of(units.begin(), units.end(), [&](const std::string& unit) {
        return unit.size() >= finding.file.size() && llvm::StringRef(unit).endswith(finding.file);
      });
      if (!inUnit) {
        llvm::outs() << finding.file << ":" << finding.line << ":" << finding.column << ": unexpected " << finding.rule
                     << ": " << finding.message << "\n";
        if (status == 0) status = 1;
      }
    }
  } else {
    for (const Finding& finding : findings) {
      llvm::outs() << finding.file << ":" << finding.line << ":" << finding.column << ": " << finding.rule << ": "
                   << finding.message << "\n";
    }
    if (!findings.empty() && status == 0) status = 1;
  }
  if (config.stats)
    llvm::errs() << llvm::format("%zu units in their configurations (%zu readings of %zu from the cache) in %.1f s\n",
                                 units.size(), cached, jobs.size(), seconds);
  return status;
}
