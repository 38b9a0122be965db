/* A module with the four entry points. It makes the global Counter, with the property "value" and the method "Add". */
#include <kiv/module.h>
#include <stdlib.h>
#include <string.h>

/* Set by kivRegisterHostFuncs, which has to run first: kivLoad and the callbacks reach the host
   through this table. */
static const HostFuncs* host;

/* The cast holds only because the table handed in sits at the start of a RuntimeHost. */
static struct lua_State* State(void) { return ((const RuntimeHost*)host)->L; }

/* Answers the address of the double that kivLoad allocated, so callers change the count in place. */
static double* Count(RuntimeObject* object) {
  void* count = NULL;
  host->GetUserData(object, &count);
  return count;
}

/* The type is tested first, as the key's string member means something only for a string; text is
   compared only after the conversion succeeded. */
static int KeyIs(const RuntimeValue* key, const char* name) {
  const char* text;
  return key->type == KIV_VALUE_STRING && host->GetStringUtf8(key->as.string, &text, State()) && !strcmp(text, name);
}

static int HasProperty(void* context, RuntimeObject* object, const RuntimeValue* key, int* result) {
  *result = KeyIs(key, "value");
  return 1;
}

static int HasMethod(void* context, RuntimeObject* object, const RuntimeValue* key, int* result) {
  *result = KeyIs(key, "Add");
  return 1;
}

static int GetProperty(void* context, RuntimeObject* object, const RuntimeValue* key, RuntimeValue* value) {
  value->type = KIV_VALUE_INTEGER;
  /* The cast cuts the fraction off towards zero for the reader alone: a count of 2.75 reads as 2
     and stays 2.75. */
  value->as.integer = (int32_t)*Count(object);
  return 1;
}

static int SetProperty(void* context, RuntimeObject* object, const RuntimeValue* key, const RuntimeValue* value) {
  /* Any other type, KIV_VALUE_INTEGER included, is refused and leaves the count as it was. */
  if (value->type != KIV_VALUE_NUMBER) return 0;
  *Count(object) = value->as.number;
  return 1;
}

/* Counter:Add(amount, callback) returns what callback(amount) returns. */
static int Invoke(void* context, RuntimeObject* object, const RuntimeValue* key, const RuntimeValue* args, int argc,
                  RuntimeValue* result) {
  /* The object before the colon counts as args[0], so the amount is args[1] and the callback
     args[2]. */
  if (argc != 3 || args[1].type != KIV_VALUE_NUMBER || args[2].type != KIV_VALUE_OBJECT) return 0;
  *Count(object) += args[1].as.number;
  /* Passes the amount alone. The count is already raised, so a callback that reads it sees the new
     one. */
  return host->InvokeDefault(args[2].as.object, &args[1], 1, result);
}

static int Destruct(void* context, RuntimeObject* object) {
  free(Count(object));
  return host->Log("Counter destructed");
}

static RuntimeClass counter_class = {
    "Counter", HasProperty, HasMethod, GetProperty, SetProperty, NULL, Invoke, Destruct, NULL,
};

int kivRegisterHostFuncs(const HostFuncs* funcs) {
  host = funcs;
  return 1;
}

int kivRegisterModuleFuncs(void) { return 1; }

int kivLoad(void) {
  RuntimeString name;
  RuntimeObject* object;
  host->CreateString("Counter", &name, State());
  /* Zeroed memory starts the count at 0; Destruct frees it. */
  host->CreateUserObject(calloc(1, sizeof(double)), &counter_class, State(), &object);
  const int registered = host->RegisterGlobalObject(name, object);
  host->ReleaseObject(object);
  host->ReleaseString(name, State());
  return registered;
}

int kivUnload(void) { return host->Log("Counter unloaded"); }
