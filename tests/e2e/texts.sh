# The texts of the installer's message boxes, as the driver's expect-box takes
# them (in double quotes \n is a line feed). One place for every scenario.
ADMIN_TITLE='Administrator rights needed'
ADMIN_TEXT='To correctly install/update/uninstall the Lexor software you must run this program with ADMINISTRATOR rights. You may continue to run this program without administrator rights, however the Lexor software cannot be installed in its standard location, only the currently logged in user will be able to access Lexor and previous versions of the software installed by other users may not be correctly updated.\n\nIf you understand these restrictions and wish to continue installing without ADMINISTRATOR rights choose YES below, otherwise choose NO and restart the program with administrator rights.'
CUSTOM_REFUSAL_TEXT='This install program has already been customized and may not be used to create another customized version.  Please obtain a non-customized copy from https://www.tavrine.com/release in order to be able to create a customized install file.'
LICENSE_TEXT='This software will not be installed unless the software\nlicense is agreed to by checking off the `I agree` box\nat the bottom of the page.'
BLANK_TEXT='The installation directory must not be blank and should represent the location you wish to install the Lexor system on this station.'
SYSTEM_TEXT='You are not permitted to install into a system directory.'
NO_DIRECTORY_TEXT='The directory specified for installation could not be created. Check the path you specified and ensure that it contains a driveletter and full path to the location you wish to install in'
CORRUPT_TEXT='The data contained in this archive appears to be corrupted\nPlease obtain a new copy and try this installation again.'
ERRORS_TEXT='Errors have occured during the installation process.  The Lexor software has not been correctly installed.  Please correct the issues and try again'
COMPLETE_TEXT='The Lexor system has been installed, click on the desktop icon to begin using it.'
NEWER_TEXT='This system already has a newer version of the Lexor software installed than this one.   You cannot install this version unless you manually uninstall the current one.'
# The uninstaller copy cannot be created; the path of the copy follows.
UNINSTALLER_OPEN_TEXT='Unable to open the uninstall program for writing.  Check that you have permission to write into: '
# The uninstaller copy stopped part-way ("Installation not complete").
UNINSTALLER_WRITE_TEXT='Unable to write uninstall program.'
# A payload folder cannot be made; its path follows.
CREATE_DIRECTORY_TEXT='Unable to create directory: '
UNINSTALLED_TEXT='The Lexor system has been uninstalled from the system.'
# The uninstaller's completion, as test_uninstall.sh names it.
COMPLETION_TEXT=$UNINSTALLED_TEXT
CUSTOMIZATION_REQUIRED_TEXT='You must select a customization before pressing the NEXT-> button.  If you do not wish to customize the install program then choose CANCEL instead.'
NO_DOC_PATH_TEXT='You have selected to change the documentation path yet have not provided a new path specification.  You must enter the path to locate the documentation in the window provided.'
NO_SERVER_TEXT='Server name or IP address must be provided when setting the default server.'
# The location rule's reasons, after 'You are not permitted to install into
# "FOLDER": ' (or '..., which leads to "PLACE": '), as the driver takes them.
OWN_FOLDER_TEXT='Choose a folder of its own for the Lexor system.'
WHY_SYSTEM="it is a folder of the system or of its users. $OWN_FOLDER_TEXT"
WHY_WINDOWS="it is the Windows directory. $OWN_FOLDER_TEXT"
WHY_IN_WINDOWS="it is inside the Windows directory \\\"C:\\\\windows\\\". $OWN_FOLDER_TEXT"
WHY_ROOT="it is the root of a drive or share. $OWN_FOLDER_TEXT"
WHY_RELATIVE='it is not a full path. Type a drive letter and the whole path of a folder, such as C:\\Lexor.'
WHY_UNCLEAR='Windows would read one of its names as another (\".\", \"..\", a name ending in a dot or a blank, or a character that a folder name cannot hold).'
WHY_LINK="it is a link to another folder. $OWN_FOLDER_TEXT"
WHY_PROFILE="it is a user's profile. $OWN_FOLDER_TEXT"
WHY_PROFILE_FOLDER="it is a folder of a user's profile. $OWN_FOLDER_TEXT"
# The customized copy of C:\tv\tvsetup.exe, written; and as the customized-copy
# scenarios name it.
COPY_COMPLETED_TEXT='Customized output file C:\\tv\\tvsetup-custom.exe has now been created. Copy this file to the location you need.'
COMPLETED=$COPY_COMPLETED_TEXT
COPY_WRITE_TEXT='Unable to write customized file'
COPY_OPEN_TEXT='Unable to open C:\\tv\\tvsetup-custom.exe file for writing.  Check that you have permission to write into that location.'
DOC_TOO_LONG_TEXT='The documentation path must be less than 79 characters'
SERVER_TOO_LONG_TEXT='The server name must be less than 79 characters'
