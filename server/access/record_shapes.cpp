/*
 * Checks that a JSON record has the fields its collection calls for. One static table pairs each
 * collection with its field rules and a sentence for refusals; fits() judges a record by it and
 * needs() hands out the sentence. Both find the row through the same lookup, so a collection
 * missing from the table fits nothing and has an empty sentence.
 */
#include "record_shapes.h"

#include <QJsonArray>

#include <algorithm>
#include <initializer_list>

namespace Server::RecordShapes {

namespace {

// Target is one upload place and Targets a list of them. holds() needs a case for each kind, since
// a value that matches no case fails.
enum class Kind { Text, Number, Integer, Boolean, Target, Targets };

struct Field
{
    const char *key;
    Kind kind;
    bool required;
};

struct Shape
{
    const char *collection;
    // An initializer_list only points at its elements; these live as long as the static table
    // does.
    std::initializer_list<Field> fields;
    const char *needs;
};

constexpr bool Required = true;
constexpr bool Optional = false;

// The fields the app's decoders read from each collection.
const Shape shapes[] = {
    {"activity",
     {{"id", Kind::Text, Required}, {"who", Kind::Text, Required}, {"text", Kind::Text, Required},
      {"at", Kind::Number, Required}, {"fileId", Kind::Text, Optional}},
     "An activity line needs its id, who, text and time."},
    {"comment",
     {{"id", Kind::Text, Required}, {"fileId", Kind::Text, Optional}, {"author", Kind::Text, Required},
      {"role", Kind::Text, Required}, {"text", Kind::Text, Required}, {"at", Kind::Number, Required}},
     "A comment needs its id, author, role, text and time."},
    {"checklist",
     {{"id", Kind::Text, Required}, {"text", Kind::Text, Required}, {"done", Kind::Boolean, Required},
      {"owner", Kind::Text, Required}},
     "A checklist item needs its id, text, done and owner."},
    {"risk",
     {{"id", Kind::Text, Required}, {"title", Kind::Text, Required}, {"severity", Kind::Text, Required},
      {"source", Kind::Text, Required}, {"owner", Kind::Text, Optional}, {"mitigation", Kind::Text, Optional},
      {"review", Kind::Text, Optional}, {"storyId", Kind::Text, Optional}},
     "A risk needs its id, title, severity and source."},
    {"test_case",
     {{"id", Kind::Text, Required}, {"ac", Kind::Integer, Required}, {"text", Kind::Text, Required},
      {"status", Kind::Text, Required}, {"storyId", Kind::Text, Optional}},
     "A test case needs its id, criterion, text and status."},
    {"upload",
     {{"id", Kind::Text, Required}, {"name", Kind::Text, Required}, {"size", Kind::Integer, Required},
      {"mime", Kind::Text, Required}, {"status", Kind::Text, Required}, {"options", Kind::Targets, Required},
      {"summary", Kind::Text, Optional}, {"suggestion", Kind::Target, Optional}, {"picked", Kind::Target, Optional},
      {"auto", Kind::Boolean, Optional}, {"nodeId", Kind::Text, Optional}, {"blobKey", Kind::Text, Optional},
      {"text", Kind::Text, Optional}, {"direct", Kind::Boolean, Optional}},
     "An upload record needs its id, name, size, MIME type, status and options."},
};

// Returns a pointer into the static table, or null for a collection without a row. The match is
// exact, case included.
const Shape *shapeOf(const QString &collection)
{
    const auto found = std::find_if(std::begin(shapes), std::end(shapes),
                                    [&](const Shape &shape) { return collection == QLatin1String(shape.collection); });
    return found == std::end(shapes) ? nullptr : found;
}

bool isTextOrMissing(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull() || value.isString();
}

// An upload's place: an object whose folderId and newFolder are text when present.
bool isTarget(const QJsonValue &value)
{
    // toObject() gives an empty object for text or a number, and that would pass both field tests,
    // so isObject() has to be asked as well.
    const QJsonObject target = value.toObject();
    return value.isObject() && isTextOrMissing(target.value("folderId")) && isTextOrMissing(target.value("newFolder"));
}

bool holds(Kind kind, const QJsonValue &value)
{
    switch (kind) {
    case Kind::Text: return value.isString();
    case Kind::Number: return value.isDouble();
    // JSON numbers are doubles: 3.0 comes back from toInteger() as 3 and passes, while 3.5 has no
    // exact integer, comes back as 0 and fails.
    case Kind::Integer: return value.isDouble() && value.toDouble() == double(value.toInteger());
    case Kind::Boolean: return value.isBool();
    case Kind::Target: return isTarget(value);
    case Kind::Targets: {
        // An empty list passes, because all_of holds when there are no elements.
        const QJsonArray targets = value.toArray();
        return value.isArray() && std::all_of(targets.begin(), targets.end(), isTarget);
    }
    }
    return false;
}

} // namespace

bool fits(const QString &collection, const QJsonObject &data)
{
    const Shape *shape = shapeOf(collection);
    return shape && std::all_of(shape->fields.begin(), shape->fields.end(), [&](const Field &field) {
        const QJsonValue value = data.value(QLatin1String(field.key));
        // Null counts as missing: it fails a required field and passes an optional one, whatever
        // the kind. Keys outside the shape are not looked at.
        if (value.isUndefined() || value.isNull())
            return !field.required;
        return holds(field.kind, value);
    });
}

QString needs(const QString &collection)
{
    const Shape *shape = shapeOf(collection);
    return shape ? QString::fromUtf8(shape->needs) : QString();
}

} // namespace Server::RecordShapes
