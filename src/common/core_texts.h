// The texts of the core's own messages: where a file is at fault and why. Each is an entry of
// the text table (a slot the device's windows leave free) with its English default beside it;
// text/default_texts.cpp fills those slots from here, so a language file translates them like
// any other text. "%1", "%2", ... take the values named beside each.
#pragma once

#include "common/result.h"

namespace zr9::core_text {

// Where: %1 the file, %2 the line, %3 the column, and last the message.
inline constexpr Table_Text Place_File{4150, "%1: %2"};
inline constexpr Table_Text Place_Line{4151, "%1, line %2: %3"};
inline constexpr Table_Text Place_Line_Column{4152, "%1, line %2, column %3: %4"};

// Why an XML file is refused. Every file the programs read must be well-formed XML 1.0: the
// device's tools read them with a strict reader, and a file that one reader takes and another
// refuses must not reach the device.
inline constexpr Table_Text Xml_No_Element{4153,
                                           "the file holds no XML element; it must hold one root "
                                           "element that encloses everything else"};
inline constexpr Table_Text Xml_Ends_In_Element{
    4154, "the file ends before the element <%1> is closed; the file is cut short, so restore it "
          "or close the element with </%1>"};
inline constexpr Table_Text Xml_Duplicate_Attribute{
    4155, "the attribute %1 appears twice in one element; keep one of them"};
inline constexpr Table_Text Xml_Less_Than_In_Attribute{
    4156, "the character < cannot stand inside an attribute value; write &lt; instead"};
inline constexpr Table_Text Xml_Bare_Ampersand{4157,
                                               "a & that starts no entity; write it as &amp;"};
inline constexpr Table_Text Xml_Undefined_Entity{
    4158, "&%1; is not an entity XML knows; write a & as &amp; (XML knows &lt; &gt; &amp; "
          "&quot; &apos;)"};
inline constexpr Table_Text Xml_Forbidden_Character_Reference{
    4159, "the character reference %1 names a character that XML does not allow"};
inline constexpr Table_Text Xml_Text_After_Root{
    4160, "text follows the end of the root element <%1>; remove it"};
inline constexpr Table_Text Xml_Second_Root{
    4161, "a second root element <%1> follows the root element <%2>; a file holds one root "
          "element"};
inline constexpr Table_Text Xml_Second_Declaration{
    4162, "an XML declaration (<?xml ...?>) stands here; only the very start of the file may "
          "hold one"};
inline constexpr Table_Text Xml_Unclosed_Comment{
    4163, "the comment that starts here is never closed with -->"};
inline constexpr Table_Text Xml_Unclosed_Tag{4164, "the tag <%1 is not closed with >"};
inline constexpr Table_Text Xml_Unclosed_Cdata{
    4165, "the CDATA section that starts here is never closed with ]]>"};
inline constexpr Table_Text Xml_Unquoted_Attribute{
    4166, "the value of the attribute %1 must be in quotes"};
inline constexpr Table_Text Xml_Mismatched_Tag{
    4167, "the end tag </%1> does not match the start tag <%2>"};
inline constexpr Table_Text Xml_Not_Utf8{
    4168, "the byte 0x%1 is not UTF-8; save the file as UTF-8 (or UTF-16 with a byte-order "
          "mark)"};
inline constexpr Table_Text Xml_Forbidden_Character{4169,
                                                    "the character U+%1 is not allowed in XML"};
inline constexpr Table_Text Xml_Document_Type{
    4170, "a document type declaration (<!DOCTYPE ...>) is not allowed in this file"};
inline constexpr Table_Text Xml_Not_Markup{
    4171, "the text here is not XML markup; an element, a comment or a reference is broken "
          "here"};
inline constexpr Table_Text Xml_Reader_Stops{4172, "the XML reader stops here: %1"};
inline constexpr Table_Text Xml_Broken_Utf16{
    4173, "the UTF-16 text holds a broken character (an unpaired surrogate or half a "
          "character); save the file again"};
inline constexpr Table_Text Xml_Cdata_End_In_Text{
    4174, "the characters ]]> cannot stand in text; write ]]&gt; instead"};
inline constexpr Table_Text Xml_Ends_In_Character{
    4175, "the file ends in the middle of a UTF-8 character; the file is cut short"};

// Reading files.
inline constexpr Table_Text Not_A_Regular_File{
    4176, "cannot be read: it is not a regular file (a pipe, a device or a socket)"};

// Bank files that belong together: %1 and %2 file names.
inline constexpr Table_Text Set_No_Manifest{
    4177, "%1 has no record of the files built with it (%2 is missing), so it cannot be told "
          "whether the bank files belong together; build the configuration again"};
inline constexpr Table_Text Set_Not_Built_Together{
    4178, "%1 was not built together with the other bank file beside it (%2 does not match); a "
          "build was interrupted, build the configuration again"};
inline constexpr Table_Text Set_Manifest_Unreadable{
    4179, "%1 is not a record of bank files this program wrote; build the configuration again"};

// The update job: %1 the address given.
inline constexpr Table_Text Not_A_Device_Address{
    4180, "\"%1\" is not a device address: give four numbers from 0 to 255 joined by dots, the "
          "first from 1 to 223"};

// Reading and writing files, each saying what to do next. Slots 4060..4066, free in every model;
// %1 the system's reason where one is named.
inline constexpr Table_Text Cannot_Be_Written{
    4060, "cannot be written (%1); check that the folder exists, that the disk has room and that "
          "no other program holds the file open, then save again"};
inline constexpr Table_Text Read_A_Folder{
    4061, "cannot be opened for reading: it is a folder; give the name of a file"};
inline constexpr Table_Text Cannot_Be_Opened{
    4062, "cannot be opened for reading; check that the file exists and that you may read it"};
inline constexpr Table_Text Cannot_Be_Read{
    4063, "cannot be read to its end; check the disk, then try again"};
inline constexpr Table_Text Folder_Not_Created{
    4064, "the folder cannot be created (%1); check that you may write in the configuration's "
          "folder"};

// The image builder: what does not fit the device. %1 the bytes needed, %2 the capacity.
inline constexpr Table_Text Bank2_Too_Long{
    4065, "the OPC UA variables would make bank 2 %1 bytes long; the device holds at most %2 "
          "(use fewer or shorter names)"};
// %1 the frames in the file, %2 the room in the device's table.
inline constexpr Table_Text Too_Many_Frames{
    4066, "holds %1 frames; the device's table has room for at most %2"};

} // namespace zr9::core_text
