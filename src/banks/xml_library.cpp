/*
 * Loads libxml2 at run time and fills a table of function pointers from it, looking up each symbol
 * by name. The first call of libxml() does the loading, and later calls return the same table. A
 * library that cannot be opened, or that lacks a symbol, ends in a std::runtime_error.
 */
#include "banks/xml_library.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace testoria {

namespace {

// The SONAME of the libxml2 the program was built against.
constexpr const char* libraryName = TESTORIA_LIBXML2_SONAME;

// Function is deduced from the table's member, so the cast follows the header's declaration; dlsym
// itself checks no signature.
template <typename Function>
void take(void* handle, const char* name, Function& into) {
    void* found = dlsym(handle, name);
    if (found == nullptr)
        throw std::runtime_error(std::string(libraryName) + " lacks " + name + ": reinstall libxml2");
    into = reinterpret_cast<Function>(found);
}

XmlLibrary open() {
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call. The handle is not
    // closed, as the table's pointers need the library loaded.
    void* handle = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // Reading dlerror clears it, so the message is fetched once and kept.
        const char* why = dlerror();
        throw std::runtime_error(std::string("Moodle XML and HTML need libxml2, which cannot be loaded: ") +
                                 (why ? why : libraryName));
    }
    XmlLibrary l{};
// A member added to XmlLibrary needs its line here too, or it stays null.
#define TESTORIA_TAKE(name) take(handle, #name, l.name)
    TESTORIA_TAKE(htmlReadMemory);
    TESTORIA_TAKE(xmlBufferContent);
    TESTORIA_TAKE(xmlBufferCreate);
    TESTORIA_TAKE(xmlBufferFree);
    TESTORIA_TAKE(xmlBufferLength);
    TESTORIA_TAKE(xmlDocGetRootElement);
    TESTORIA_TAKE(xmlFreeDoc);
    TESTORIA_TAKE(xmlFreeTextReader);
    TESTORIA_TAKE(xmlFreeTextWriter);
    TESTORIA_TAKE(xmlGetLastError);
    TESTORIA_TAKE(xmlGetLineNo);
    TESTORIA_TAKE(xmlGetProp);
    TESTORIA_TAKE(xmlNewTextWriterMemory);
    TESTORIA_TAKE(xmlNodeGetContent);
    TESTORIA_TAKE(xmlReaderForIO);
    TESTORIA_TAKE(xmlResetLastError);
    TESTORIA_TAKE(xmlTextReaderConstLocalName);
    TESTORIA_TAKE(xmlTextReaderConstValue);
    TESTORIA_TAKE(xmlTextReaderDepth);
    TESTORIA_TAKE(xmlTextReaderExpand);
    TESTORIA_TAKE(xmlTextReaderGetParserLineNumber);
    TESTORIA_TAKE(xmlTextReaderLocatorLineNumber);
    TESTORIA_TAKE(xmlTextReaderNext);
    TESTORIA_TAKE(xmlTextReaderNodeType);
    TESTORIA_TAKE(xmlTextReaderRead);
    TESTORIA_TAKE(xmlTextReaderSetErrorHandler);
    TESTORIA_TAKE(xmlTextWriterEndDocument);
    TESTORIA_TAKE(xmlTextWriterEndElement);
    TESTORIA_TAKE(xmlTextWriterSetIndent);
    TESTORIA_TAKE(xmlTextWriterSetIndentString);
    TESTORIA_TAKE(xmlTextWriterStartDocument);
    TESTORIA_TAKE(xmlTextWriterStartElement);
    TESTORIA_TAKE(xmlTextWriterWriteAttribute);
    TESTORIA_TAKE(xmlTextWriterWriteComment);
    TESTORIA_TAKE(xmlTextWriterWriteElement);
#undef TESTORIA_TAKE
    // xmlFree is the library's variable that holds its deallocator.
    xmlFreeFunc* deallocator = nullptr;
    take(handle, "xmlFree", deallocator);
    // The pointer is copied, so a deallocator installed in the library later is not seen here.
    l.xmlFree = *deallocator;
    return l;
}

}  // namespace

const XmlLibrary& libxml() {
    // If open throws, the static stays uninitialized and the next call tries again.
    static const XmlLibrary library = open();
    return library;
}

}  // namespace testoria
