// libxml2, opened the first time a question bank needs it instead of at
// every start of the program. Linked, it and the ICU, zlib, liblzma and
// shared C++ runtime it brings took about 3 ms of each start of every tool
// (the check, the statistics, the station), more than `cat` takes to read
// the largest topic; only --import and --export use it.
#pragma once

#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlwriter.h>

namespace testoria {

// The functions the banks call, by their own names.
struct XmlLibrary {
    decltype(&::htmlReadMemory) htmlReadMemory;
    decltype(&::xmlBufferContent) xmlBufferContent;
    decltype(&::xmlBufferCreate) xmlBufferCreate;
    decltype(&::xmlBufferFree) xmlBufferFree;
    decltype(&::xmlBufferLength) xmlBufferLength;
    decltype(&::xmlDocGetRootElement) xmlDocGetRootElement;
    xmlFreeFunc xmlFree;
    decltype(&::xmlFreeDoc) xmlFreeDoc;
    decltype(&::xmlFreeTextReader) xmlFreeTextReader;
    decltype(&::xmlFreeTextWriter) xmlFreeTextWriter;
    decltype(&::xmlGetLastError) xmlGetLastError;
    decltype(&::xmlGetLineNo) xmlGetLineNo;
    decltype(&::xmlGetProp) xmlGetProp;
    decltype(&::xmlNewTextWriterMemory) xmlNewTextWriterMemory;
    decltype(&::xmlNodeGetContent) xmlNodeGetContent;
    decltype(&::xmlReaderForIO) xmlReaderForIO;
    decltype(&::xmlResetLastError) xmlResetLastError;
    decltype(&::xmlTextReaderConstLocalName) xmlTextReaderConstLocalName;
    decltype(&::xmlTextReaderConstValue) xmlTextReaderConstValue;
    decltype(&::xmlTextReaderDepth) xmlTextReaderDepth;
    decltype(&::xmlTextReaderExpand) xmlTextReaderExpand;
    decltype(&::xmlTextReaderGetParserLineNumber) xmlTextReaderGetParserLineNumber;
    decltype(&::xmlTextReaderLocatorLineNumber) xmlTextReaderLocatorLineNumber;
    decltype(&::xmlTextReaderNext) xmlTextReaderNext;
    decltype(&::xmlTextReaderNodeType) xmlTextReaderNodeType;
    decltype(&::xmlTextReaderRead) xmlTextReaderRead;
    decltype(&::xmlTextReaderSetErrorHandler) xmlTextReaderSetErrorHandler;
    decltype(&::xmlTextWriterEndDocument) xmlTextWriterEndDocument;
    decltype(&::xmlTextWriterEndElement) xmlTextWriterEndElement;
    decltype(&::xmlTextWriterSetIndent) xmlTextWriterSetIndent;
    decltype(&::xmlTextWriterSetIndentString) xmlTextWriterSetIndentString;
    decltype(&::xmlTextWriterStartDocument) xmlTextWriterStartDocument;
    decltype(&::xmlTextWriterStartElement) xmlTextWriterStartElement;
    decltype(&::xmlTextWriterWriteAttribute) xmlTextWriterWriteAttribute;
    decltype(&::xmlTextWriterWriteComment) xmlTextWriterWriteComment;
    decltype(&::xmlTextWriterWriteElement) xmlTextWriterWriteElement;
};

// The library, opened on the first call (from any thread); a
// std::runtime_error naming it when it is not installed whole.
const XmlLibrary& libxml();

}  // namespace testoria
